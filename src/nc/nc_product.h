#pragma once
// A netCDF product written atomically (files/atomic_file.h): complete before
// it takes its final name, after a successful close.  The netCDF-4 library
// opens its files by name and cannot write an unnamed one, so those get a
// hidden temporary beside the final name; classic files are unnamed until
// complete.  When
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
        : output_(path, name, (mode & NC_NETCDF4) != 0 ? AtomicFile::Access::named : AtomicFile::Access::any),
          file_(output_.temp_path(), mode, name, chunk_hint) {}

    NcFile& file() { return file_; }
    int ncid() const { return file_.ncid(); }

    // Starts writing to disk what the library has written so far.
    void start_writeback() { output_.start_writeback(); }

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
