/*
 * Reads a text list one line at a time until the caller gets nothing back. The constructor opens
 * the file, creating an empty one if needed; next_field shapes what next_line reads, so both
 * advance the same stream and line count. Failures are thrown as InputError with the path and,
 * where one line is at fault, its number.
 */
#include "files/list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/errors.h"
#include "text/fields.h"
#include "text/lines.h"

namespace radar {

namespace {

InputFile open_list(const std::filesystem::path& path) {
    const std::string doing = "cannot open the list";
    if (auto list = InputFile::open_existing(path, path.string(), doing)) return std::move(*list);
    // Created without truncating: a list that appeared meanwhile keeps its lines.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) throw InputError(path.string(), std::string("cannot create the missing list: ") + std::strerror(errno));
    ::close(fd);
    // The descriptor above is write-only and serves just to create the file; reading needs this
    // second open by path.
    return InputFile(path, path.string(), doing);
}

}  // namespace

// in_ is opened from path_, so path_ must stay declared before it in the class.
ListFile::ListFile(std::filesystem::path path) : path_(std::move(path)), in_(open_list(path_)) {}

std::optional<std::string> ListFile::next_line() {
    std::string line;
    const LineStatus status = read_line(in_, line);
    if (status == LineStatus::end) {
        // The end status also covers a failed read; without this test an I/O error would pass for
        // a shorter list.
        if (in_.bad()) throw InputError(path_.string(), std::string("read error: ") + std::strerror(in_.read_error()));
        return std::nullopt;
    }
    // Counted before the checks below, so their messages name the faulty line, starting at 1;
    // reaching the end adds nothing.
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
