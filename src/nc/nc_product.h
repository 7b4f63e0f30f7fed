#pragma once
// A netCDF product written atomically (files/atomic_file.h): complete before
// it takes its final name, after a successful close.  The netCDF-4 library
// opens its files by name and cannot write an unnamed one, so those get a
// hidden temporary beside the final name; classic files are unnamed until
// complete.
#include <netcdf.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "files/atomic_file.h"
#include "files/commit_batch.h"
#include "files/errors.h"
#include "nc/nc_file.h"

namespace radar {

class NcProduct {
public:
    // `path` is where the product goes; `name` is how messages call it.
    NcProduct(const std::filesystem::path& path, int mode, const std::string& name, std::size_t chunk_hint = 0)
        : output_(path, name, (mode & NC_NETCDF4) != 0 ? AtomicFile::Access::named : AtomicFile::Access::any),
          file_(output_.temp_path(), mode, name, chunk_hint) {}

    // A netCDF-4 product with room for about `room` bytes reserved on the
    // disk before its values are written.  The netCDF-4 library cannot
    // abandon a file one of whose writes failed (it crashes), so a netCDF-4
    // product that might not fit reserves its room first: a disk too full,
    // or a file size limit, then refuses it with the system's reason before
    // a value is written (the library's create would report a failure to
    // write as "Permission denied").  Room for the library's definitions is
    // checked before it creates the file (which empties the file), and the
    // whole room reserved beyond the file's end once it has (the disk's own
    // answer, for every user and quota); what is not used is given back at
    // the commit.
    struct Room {
        std::uintmax_t bytes;
    };
    static constexpr std::uintmax_t kDefinitionRoom = std::uintmax_t{1} << 20;
    NcProduct(const std::filesystem::path& path, int mode, const std::string& name, Room room)
        : output_(path, name, (mode & NC_NETCDF4) != 0 ? AtomicFile::Access::named : AtomicFile::Access::any),
          file_((output_.check_room(std::min(room.bytes, kDefinitionRoom)), output_.temp_path()), mode, name) {
        output_.reserve(room.bytes);
    }

    NcFile& file() { return file_; }
    int ncid() const { return file_.ncid(); }
    // Where the library writes the file until it takes its final name.
    const std::filesystem::path& temp_path() const { return output_.temp_path(); }

    // Starts writing to disk what the library has written so far.
    void start_writeback() { output_.start_writeback(); }

    // Closes the file and moves it onto its final name.
    void close_and_commit() {
        close();
        output_.commit();
    }

    // Closes the file and hands it to `batch`, which moves it onto its final
    // name later and tells `report` how that went.
    void close_and_batch(CommitBatch& batch, FailureReport& report) {
        close();
        batch.add(std::move(output_), report);
    }

private:
    void close() { file_.close(); }

    AtomicFile output_;  // declared first: removed after the handle is closed
    NcFile file_;
};

}  // namespace radar
