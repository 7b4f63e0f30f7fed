#pragma once
// One handle over the netCDF-C API, for the files the programs write and for
// the products they read back (CF copies, pictures).  The file is closed on
// every path (an unfinished new file is aborted).  Every call is checked: a
// failure throws a FileError naming the file, the operation and the
// library's message (ProductError for a file being written, InputError for
// one being read).  A call that returns has therefore succeeded: the
// products' listings, which show a status after each call, print
// kNcSucceeded.  Writes take their values as spans, checked against the
// counts (a mismatch is a fault of the calling code: std::logic_error).
#include <netcdf.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radar {

// The status of a netCDF call that returned (every failure throws).
inline constexpr int kNcSucceeded = NC_NOERR;

struct NcDim {
    int id = -1;
    std::string name;
    std::size_t length = 0;
    bool unlimited = false;
};

struct NcVar {
    int id = -1;
    std::string name;
    nc_type type = NC_NAT;
    std::vector<int> dimids;          // slowest first
    std::vector<std::size_t> shape;   // the dimensions' lengths, slowest first
    int natts = 0;
    std::size_t size() const;         // number of values
};

struct NcAtt {
    std::string name;
    nc_type type = NC_NAT;
    std::size_t length = 0;
};

class NcFile {
public:
    // Creates `path` with the mode flags `mode` (nc_create).  `product` names
    // the product in error messages (its final name, not a temporary one).
    // A `chunk_hint` (bytes) lets a classic file be written in blocks of that
    // size (nc__create).
    NcFile(const std::filesystem::path& path, int mode, std::string product, std::size_t chunk_hint = 0);
    // Opens an existing file for reading; `name` is how messages call it.
    // Every reader of a file from outside opens it here: it must be a
    // regular file (a FIFO, device or directory is refused at once, never
    // waited on), as long as its header says (a shorter one would read as
    // zeros), and a gzip file (NAME.nc.gz) is expanded in memory within
    // what its header declares (nc/checked_input.h).
    static NcFile open_for_reading(const std::filesystem::path& path, std::string name);
    ~NcFile();
    NcFile(NcFile&& other) noexcept;
    NcFile& operator=(NcFile&&) = delete;
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    int ncid() const { return ncid_; }
    const std::string& name() const { return product_; }

    // Writing.
    void def_dim(std::string_view name, std::size_t length, int& dimid);
    void def_var(std::string_view name, int type, std::initializer_list<int> dimids, int& varid);
    void def_var(std::string_view name, int type, std::span<const int> dimids, int& varid);
    void put_att_text(int varid, std::string_view name, std::string_view value);
    void put_att_int(int varid, std::string_view name, std::span<const int> values);
    void put_att_int(int varid, std::string_view name, int value);
    void put_att_float(int varid, std::string_view name, std::span<const float> values);
    void put_att_float(int varid, std::string_view name, float value);
    void put_att_double(int varid, std::string_view name, std::span<const double> values);
    void put_att_double(int varid, std::string_view name, double value);
    // NC_NOFILL: leaving define mode does not pre-fill the data with fill
    // values (for files whose every value is written).
    void set_fill(int fill_mode);
    // Numbers stored as `type` (any numeric netCDF type): an attribute read
    // with att_numbers() is put back exactly as it was.
    void put_att_numbers(int varid, std::string_view name, nc_type type, std::span<const double> values);
    // netCDF-4 storage of a variable, set before leaving define mode: chunk
    // lengths (one per dimension, slowest first), and deflate at `level` 0..9
    // with or without the shuffle filter.
    void def_var_chunking(int varid, std::span<const std::size_t> chunks);
    void def_var_deflate(int varid, bool shuffle, int level);
    // The library's cache for a chunked variable: `bytes` in `slots` hash
    // slots (the library's default holds up to 16 MB of chunks per variable
    // until they are evicted or the file is closed).
    void set_var_chunk_cache(int varid, std::size_t bytes, std::size_t slots);
    void enddef();
    // A hyperslab from `start` with `count` values along each dimension
    // (slowest first, one of each per dimension of the variable); `values`
    // holds exactly their product.
    void put_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                  std::span<const float> values);
    void put_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                  std::span<const int> values);
    void put_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                  std::span<const double> values);
    void put_vara(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                  std::span<const float> values) {
        put_vara(varid, span_of(start), span_of(count), values);
    }
    void put_vara(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                  std::span<const int> values) {
        put_vara(varid, span_of(start), span_of(count), values);
    }
    void put_vara(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                  std::span<const double> values) {
        put_vara(varid, span_of(start), span_of(count), values);
    }
    // One value (a scalar or a variable of one value).
    template <class T>
    void put_one(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                 const T& value) {
        put_vara(varid, start, count, std::span<const T>(&value, 1));
    }
    void close();

    // Reading.
    int format() const;
    int ndims() const;
    int nvars() const;
    NcDim dim(int dimid) const;
    std::vector<NcDim> dims() const;
    std::optional<int> find_var(std::string_view name) const;
    NcVar var(int varid) const;
    NcVar var(std::string_view name) const;  // throws when there is no such variable
    std::vector<NcVar> vars() const;
    // Attributes of a variable, NC_GLOBAL for the file's, in stored order.
    std::vector<NcAtt> atts(int varid) const;
    std::optional<NcAtt> find_att(int varid, std::string_view name) const;
    std::string att_text(int varid, std::string_view name) const;
    std::vector<double> att_numbers(int varid, std::string_view name) const;  // any numeric type, exactly
    // The number of values of `v`, for a reader about to make room for them:
    // throws InputError when they are more than kMaxReadValues, or more
    // than the file can hold (a classic file stores them as they are, a
    // netCDF-4 file deflated at best kDeflateRatio to one).
    std::size_t checked_size(const NcVar& v) const;
    // The same for an array of `lengths` (slowest first) of values the file
    // stores in `value_bytes` bytes each; `what` names it in the message.
    std::size_t checked_count(std::span<const std::size_t> lengths, std::size_t value_bytes,
                              const std::string& what) const;
    // Whole variables, converted by the library to the requested type.
    void get_var(int varid, std::span<float> values) const;
    void get_var(int varid, std::span<double> values) const;
    void get_var(int varid, std::span<int> values) const;
    // A hyperslab from `start` with `count` values along each dimension
    // (slowest first); the buffer holds exactly their product.
    void get_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                  std::span<float> values) const;

    // No reader takes more values of one array than this (1 GiB as floats).
    static constexpr std::size_t kMaxReadValues = std::size_t{1} << 28;
    // deflate packs at most about 1032 bytes into one.
    static constexpr std::uint64_t kDeflateRatio = 1032;

private:
    NcFile() = default;
    static std::span<const std::size_t> span_of(std::initializer_list<std::size_t> l) { return {l.begin(), l.size()}; }
    void check(int status, std::string_view operation) const;
    // Throws std::logic_error unless `start`, `count` and `values` fit variable `varid`.
    void check_slab(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                    std::size_t values) const;
    std::string var_label(int varid) const;
    std::string product_;
    int ncid_ = -1;
    bool open_ = false;
    bool reading_ = false;
    std::vector<unsigned char> image_;  // an expanded gzip file, for as long as the library reads it
    std::uint64_t file_bytes_ = 0;      // the length of a file being read
    bool netcdf4_ = false;              // it is an HDF5 file
};

}  // namespace radar
