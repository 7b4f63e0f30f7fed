#include "files/errors.h"

namespace radar {

std::string error_line(const std::string& prog, const FileError& e) {
    return prog + ": " + e.file() + ": " + e.what();
}

}  // namespace radar
