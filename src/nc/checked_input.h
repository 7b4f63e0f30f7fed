#pragma once
// A netCDF file from outside, checked before the netCDF library is given it:
// a regular file (a FIFO, device or directory is refused at once, never
// waited on), as long as its header says it is, and, when it is gzip data
// (NAME.nc.gz, as the batch flow stores products), expanded in memory within
// a bound, so that a small file cannot make the reader take all memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "nc/declared_length.h"

namespace radar {

// No gzip file expands to more than this in memory.
inline constexpr std::uint64_t kMaxExpandedBytes = std::uint64_t{4} << 30;

struct CheckedInput {
    InputFile file;
    bool gzipped = false;
    std::vector<unsigned char> image;  // a gzip file's expanded contents
    std::uint64_t bytes = 0;           // the netCDF file's length (expanded, for a gzip file)
};

// Opens and checks the file at `path`; throws InputError naming `name`.
CheckedInput open_checked_input(const std::filesystem::path& path, const std::string& name);

// Reads compressed bytes into a buffer, giving how many (0 at the end).
using ChunkReader = std::function<std::size_t(unsigned char* into, std::size_t n)>;

// The netCDF file that the gzip data `read` gives holds, expanded: no more
// than its header declares (and a little slack) and never more than
// `max_bytes`.  Throws InputError naming `name` when the data is not
// complete gzip data, does not begin with a netCDF header, or expands
// beyond either bound.  Several gzip members one after the other are one
// file, as gunzip reads them.
std::vector<unsigned char> gunzip_netcdf(const ChunkReader& read, const std::string& name,
                                         std::uint64_t max_bytes = kMaxExpandedBytes);

// Checks that a netCDF file of `length` bytes whose header `declared_length`
// read holds every value it places (throws InputError naming `name`).
void check_length(const DeclaredLength& declared, std::uint64_t length, const std::string& name);

}  // namespace radar
