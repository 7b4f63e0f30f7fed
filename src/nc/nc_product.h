#pragma once
// A netCDF product written atomically: created under a temporary name beside
// its final name, renamed into place only after a successful close.  When
// anything fails before that, the temporary is removed and an existing file
// of the final name stays as it was.
#include <filesystem>
#include <string>

#include "files/atomic_file.h"
#include "nc/nc_file.h"

namespace radar {

class NcProduct {
public:
    // `path` is where the product goes; `name` is how messages call it.
    NcProduct(const std::filesystem::path& path, int mode, const std::string& name, std::size_t chunk_hint = 0)
        : output_(path, name), file_(output_.temp_path(), mode, name, chunk_hint) {}

    NcFile& file() { return file_; }
    int ncid() const { return file_.ncid(); }

    // Closes the file and moves it onto its final name; returns the close status.
    int close_and_commit() {
        const int status = file_.close();
        output_.commit();
        return status;
    }

private:
    AtomicFile output_;  // declared first: removed after the handle is closed
    NcFile file_;
};

}  // namespace radar
