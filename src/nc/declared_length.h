#pragma once
// What the first bytes of a netCDF file say about how long the file is, read
// before the library is given the file.  The library reads a classic file's
// values where its header puts them and fills whatever lies beyond the end
// of the file with zeros, which look like data: a file shorter than its
// header says is refused instead.
#include <cstdint>
#include <span>
#include <string>

namespace radar {

struct DeclaredLength {
    enum class Kind {
        known,      // `bytes`: the least length holding every value the header places
        unknown,    // a netCDF file that does not say (a streamed record count, an HDF5 file without the address)
        short_header, // the header goes on beyond the bytes there are: at least `bytes` are needed
        not_netcdf, // neither a classic (CDF-1, -2, -5) nor an HDF5 signature at the start
        broken,     // a classic header that cannot be read: `problem` says why
    };
    Kind kind = Kind::unknown;
    std::uint64_t bytes = 0;
    std::string problem;
    bool classic = false;  // a classic header (its values are stored as they are, uncompressed)
};

// Where the header is read from: a file, or its first bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `n` bytes at `offset`; fewer only at the end.
    virtual std::size_t read_at(std::uint64_t offset, unsigned char* into, std::size_t n) const = 0;
};

// Reads the header at the start of `source`.  A classic header is read
// whole: every dimension, attribute and variable, the end of each variable's
// values following from its offset and shape (a record variable's from the
// record count); attribute values are skipped, not read.  An HDF5 file gives
// the end-of-file address of its superblock.
DeclaredLength declared_length(const ByteSource& source);
// The same for bytes in memory (the start of a file, or all of it).
DeclaredLength declared_length(std::span<const unsigned char> head);

}  // namespace radar
