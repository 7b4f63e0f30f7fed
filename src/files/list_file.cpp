#include "files/list_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "files/errors.h"
#include "text/fields.h"
#include "text/lines.h"

namespace radar {

ListFile::ListFile(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        std::ofstream create(path_, std::ios::binary);
        if (!create) {
            throw InputError(path_.string(), std::string("cannot create the missing list: ") + std::strerror(errno));
        }
    }
    in_.open(path_, std::ios::binary);
    if (!in_ || std::filesystem::is_directory(path_, ec)) {
        throw InputError(path_.string(), "cannot open the list for reading");
    }
}

std::optional<std::string> ListFile::next_line() {
    std::string line;
    const LineStatus status = read_line(in_, line);
    if (status == LineStatus::end) {
        if (in_.bad()) throw InputError(path_.string(), "read error");
        return std::nullopt;
    }
    ++line_number_;
    const std::string where = "line " + std::to_string(line_number_);
    if (status == LineStatus::too_long) {
        throw InputError(path_.string(), where + ": longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    // A NUL would cut the name where the system opens it.
    if (line.find('\0') != std::string::npos) throw InputError(path_.string(), where + ": holds a NUL byte");
    return line;
}

std::optional<std::string> ListFile::next_field(std::size_t width) {
    auto line = next_line();
    if (!line) return std::nullopt;
    return fixed_field(*line, width);
}

}  // namespace radar
