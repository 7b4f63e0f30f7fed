#pragma once
// The two kinds of failure a run can meet.  Both carry the file they concern
// and a short description; the program's main turns them into
// "prog: file: what" on standard error.
#include <stdexcept>
#include <string>

namespace radar {

class FileError : public std::runtime_error {
public:
    FileError(std::string file, const std::string& what)
        : std::runtime_error(what), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Input that cannot be read as its format says: the run stops.
class InputError : public FileError {
public:
    using FileError::FileError;
};

// A product that could not be written: that product is abandoned, the run
// goes on and ends with a failure status.
class ProductError : public FileError {
public:
    using FileError::FileError;
};

// "prog: file: what" — the one line a failure puts on standard error.
std::string error_line(const std::string& prog, const FileError& e);

}  // namespace radar
