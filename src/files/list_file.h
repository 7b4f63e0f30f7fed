#pragma once
// The line lists that drive the programs (infiles, outfiles, listanalysis.tars,
// ...): read one line at a time as a fixed-width field.
#include <filesystem>
#include <optional>
#include <string>

#include "files/input_file.h"

namespace radar {

class ListFile {
public:
    // Opens the list; a list that does not exist is created empty (and so
    // ends its program's loop at once).  Throws InputError when it can be
    // neither opened nor created, or is not a regular file (a FIFO or a
    // device is refused at once, never waited on).
    explicit ListFile(std::filesystem::path path);

    // The next line, cut to its first `width` characters or padded with
    // blanks to `width`; nothing at the end of the list.
    std::optional<std::string> next_field(std::size_t width);

    // The next line as it stands (without its newline).
    std::optional<std::string> next_line();

    const std::filesystem::path& path() const { return path_; }
    // Lines read so far: the number of the line last returned.
    long line_number() const { return line_number_; }

private:
    std::filesystem::path path_;
    InputStream in_;
    long line_number_ = 0;
};

}  // namespace radar
