/*
 * Wraps a netCDF id so that each handle either writes a new file or reads an existing one, with
 * the mode fixed when it is made. A writer goes from definitions and attributes through enddef()
 * to put_vara() and then close(); a reader starts in open_for_reading(), looks up ids and shapes,
 * sizes its buffers with checked_size() and fills them with get_var() or get_vara(). Library
 * statuses that must not fail pass through check(), which picks the exception type from the mode.
 * The open flag decides whether the destructor still has something to release.
 */
#include "nc/nc_file.h"

#include <netcdf_mem.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/errors.h"
#include "nc/checked_input.h"

namespace radar {

// Starts from 1, so a scalar, whose shape is empty, counts as one value. A shape of 3 and 4 gives
// 12, and a length of zero anywhere gives 0.
std::size_t NcVar::size() const {
    std::size_t n = 1;
    for (std::size_t len : shape) n *= len;
    return n;
}

// A failed create throws before the open flag is set, and no destructor runs for an object whose
// constructor threw, so nothing is aborted that was never opened.
NcFile::NcFile(const std::filesystem::path& path, int mode, std::string product, std::size_t chunk_hint)
    : product_(std::move(product)) {
    if (chunk_hint == 0) {
        check(nc_create(path.c_str(), mode, &ncid_), "create");
    } else {
        // The library takes the hint by pointer and may write back the size it chose, so it gets a
        // variable of its own.
        std::size_t hint = chunk_hint;
        check(nc__create(path.c_str(), mode, 0, &hint, &ncid_), "create");
    }
    open_ = true;
}

NcFile NcFile::open_for_reading(const std::filesystem::path& path, std::string name) {
    NcFile f;
    f.product_ = std::move(name);
    // Set before the first check(), so that a failure to open is already reported as an InputError
    // rather than a ProductError.
    f.reading_ = true;
    CheckedInput in = open_checked_input(path, f.product_);
    f.file_bytes_ = in.bytes;
    if (in.gzipped) {
        // The bytes move into the handle before their address is taken: the library goes on
        // reading them after this function returns, so they must live as long as the open file.
        f.image_ = std::move(in.image);
        // Locked: the library reads the memory where it is, without a copy.
        NC_memio memio{f.image_.size(), f.image_.data(), NC_MEMIO_LOCKED};
        f.check(nc_open_memio(f.product_.c_str(), NC_NOWRITE, &memio, &f.ncid_), "open");
    } else {
        // The file that was checked, by its descriptor's name.
        f.check(nc_open(in.file.path().c_str(), NC_NOWRITE, &f.ncid_), "open");
    }
    // Set before format() is called: if that throws, the destructor of `f` closes the file that is
    // already open.
    f.open_ = true;
    const int format = f.format();
    f.netcdf4_ = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
    return f;
}

// Moving a vector hands over its storage without relocating it, so the address the library holds
// for an expanded file stays valid in the new handle. The source is marked as not open, so that
// just one of the two destructors releases the id.
NcFile::NcFile(NcFile&& other) noexcept
    : product_(std::move(other.product_)),
      ncid_(other.ncid_),
      open_(other.open_),
      reading_(other.reading_),
      image_(std::move(other.image_)),
      file_bytes_(other.file_bytes_),
      netcdf4_(other.netcdf4_) {
    other.open_ = false;
}

// Statuses are ignored here because a destructor must not throw. A writer therefore has to call
// close() itself: a new file still open at this point is aborted, not finished. The image is a
// member, destroyed only after this body, so it outlasts the nc_close() that may still use it.
NcFile::~NcFile() {
    if (!open_) return;
    if (reading_) {
        nc_close(ncid_);
    } else {
        nc_abort(ncid_);
    }
}

// Does nothing on success. The text in `operation` is built by the caller whether or not the call
// failed, so it has to be cheap and must not throw for a bad id.
void NcFile::check(int status, std::string_view operation) const {
    if (status != NC_NOERR) {
        // A positive status is the system's error number, said in words; a
        // negative one the library's own, its number named as such so that
        // it is not taken for an exit status.
        std::string what = std::string(operation) + ": ";
        if (status > 0) {
            what += std::strerror(status);
        } else {
            what += std::string(nc_strerror(status)) + " (netCDF error " + std::to_string(status) + ")";
        }
        if (reading_) throw InputError(product_, what);
        throw ProductError(product_, what);
    }
}

// Asks the library directly instead of going through check(): it is used while error messages are
// put together, and a failure here would hide the one being reported. An id that cannot be looked
// up is given by its number.
std::string NcFile::var_label(int varid) const {
    if (varid == NC_GLOBAL) return "the file";
    char name[NC_MAX_NAME + 1] = {};
    if (nc_inq_varname(ncid_, varid, name) != NC_NOERR) return "variable #" + std::to_string(varid);
    return std::string("variable ") + name;
}

// Writing.

void NcFile::def_dim(std::string_view name, std::size_t length, int& dimid) {
    // The C interface needs a terminated string, which a string_view does not promise; the same
    // copy is made wherever a name is passed on.
    const std::string n(name);
    check(nc_def_dim(ncid_, n.c_str(), length, &dimid), "define dimension " + n);
}

void NcFile::def_var(std::string_view name, int type, std::span<const int> dimids, int& varid) {
    const std::string n(name);
    check(nc_def_var(ncid_, n.c_str(), type, static_cast<int>(dimids.size()), dimids.data(), &varid),
                 "define variable " + n);
}

void NcFile::def_var(std::string_view name, int type, std::initializer_list<int> dimids, int& varid) {
    def_var(name, type, std::span<const int>(dimids.begin(), dimids.size()), varid);
}

// The length is passed explicitly, so the text needs no terminator and none is stored.
void NcFile::put_att_text(int varid, std::string_view name, std::string_view value) {
    const std::string n(name);
    check(nc_put_att_text(ncid_, varid, n.c_str(), value.size(), value.data()), "put attribute " + n);
}

void NcFile::put_att_int(int varid, std::string_view name, std::span<const int> values) {
    const std::string n(name);
    check(nc_put_att_int(ncid_, varid, n.c_str(), NC_INT, values.size(), values.data()), "put attribute " + n);
}

void NcFile::put_att_int(int varid, std::string_view name, int value) {
    put_att_int(varid, name, std::span<const int>(&value, 1));
}

void NcFile::put_att_float(int varid, std::string_view name, std::span<const float> values) {
    const std::string n(name);
    check(nc_put_att_float(ncid_, varid, n.c_str(), NC_FLOAT, values.size(), values.data()),
                 "put attribute " + n);
}

void NcFile::put_att_float(int varid, std::string_view name, float value) {
    put_att_float(varid, name, std::span<const float>(&value, 1));
}

void NcFile::put_att_double(int varid, std::string_view name, std::span<const double> values) {
    const std::string n(name);
    check(nc_put_att_double(ncid_, varid, n.c_str(), NC_DOUBLE, values.size(), values.data()),
                 "put attribute " + n);
}

void NcFile::put_att_double(int varid, std::string_view name, double value) {
    put_att_double(varid, name, std::span<const double>(&value, 1));
}

void NcFile::set_fill(int fill_mode) {
    int old = 0;
    check(nc_set_fill(ncid_, fill_mode, &old), "set the fill mode");
}

// The values are handed over as doubles and the library converts them to `type` as it stores them.
// One outside the range of `type` gives an error status, and so an exception.
void NcFile::put_att_numbers(int varid, std::string_view name, nc_type type, std::span<const double> values) {
    const std::string n(name);
    check(nc_put_att_double(ncid_, varid, n.c_str(), type, values.size(), values.data()), "put attribute " + n);
}

// Just the pointer reaches the library, which reads one length for each dimension of the variable,
// so the span must hold at least that many.
void NcFile::def_var_chunking(int varid, std::span<const std::size_t> chunks) {
    check(nc_def_var_chunking(ncid_, varid, NC_CHUNKED, chunks.data()), "set the chunks of " + var_label(varid));
}

// Level 0 switches deflate off altogether; the shuffle filter is set independently of it.
void NcFile::def_var_deflate(int varid, bool shuffle, int level) {
    check(nc_def_var_deflate(ncid_, varid, shuffle ? 1 : 0, level > 0 ? 1 : 0, level),
                 "set the compression of " + var_label(varid));
}

// The last argument is the preemption policy: at 1.0, chunks that have been fully read or written
// are the first to be evicted.
void NcFile::set_var_chunk_cache(int varid, std::size_t bytes, std::size_t slots) {
    check(nc_set_var_chunk_cache(ncid_, varid, bytes, slots, 1.0f), "set the chunk cache of " + var_label(varid));
}

// In a classic file the library accepts new dimensions and variables only before this call and
// data only after it.
void NcFile::enddef() { check(nc_enddef(ncid_), "leave define mode"); }

// Must run before the write, since the C call gets bare pointers and would read past a short
// array. For two dimensions, counts of 2 and 3 need two starts and 6 values. A scalar takes empty
// starts and counts and one value, the empty product being 1.
void NcFile::check_slab(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                        std::size_t values) const {
    int ndims = 0;
    check(nc_inq_varndims(ncid_, varid, &ndims), "inquire " + var_label(varid));
    std::size_t n = 1;
    for (std::size_t c : count) n *= c;
    if (start.size() != count.size() || count.size() != static_cast<std::size_t>(ndims) || n != values) {
        throw std::logic_error("write " + var_label(varid) + " of " + product_ + ": " + std::to_string(start.size()) +
                               " starts, " + std::to_string(count.size()) + " counts and " + std::to_string(values) +
                               " values for " + std::to_string(ndims) + " dimensions and " + std::to_string(n) +
                               " values");
    }
}

void NcFile::put_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                      std::span<const float> values) {
    check_slab(varid, start, count, values.size());
    check(nc_put_vara_float(ncid_, varid, start.data(), count.data(), values.data()), "write " + var_label(varid));
}

void NcFile::put_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                      std::span<const int> values) {
    check_slab(varid, start, count, values.size());
    check(nc_put_vara_int(ncid_, varid, start.data(), count.data(), values.data()), "write " + var_label(varid));
}

void NcFile::put_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                      std::span<const double> values) {
    check_slab(varid, start, count, values.size());
    check(nc_put_vara_double(ncid_, varid, start.data(), count.data(), values.data()), "write " + var_label(varid));
}

// The flag is cleared first: if nc_close() fails and check() throws, the destructor must not abort
// an id that was already given up. This is also where a writer learns of errors that appear only
// when the last data are flushed.
void NcFile::close() {
    open_ = false;
    check(nc_close(ncid_), "close");
}

// Reading.

int NcFile::format() const {
    int f = 0;
    check(nc_inq_format(ncid_, &f), "inquire format");
    return f;
}

int NcFile::ndims() const {
    int n = 0;
    check(nc_inq_ndims(ncid_, &n), "inquire dimensions");
    return n;
}

int NcFile::nvars() const {
    int n = 0;
    check(nc_inq_nvars(ncid_, &n), "inquire variables");
    return n;
}

NcDim NcFile::dim(int dimid) const {
    NcDim d;
    d.id = dimid;
    char name[NC_MAX_NAME + 1] = {};
    check(nc_inq_dim(ncid_, dimid, name, &d.length), "inquire dimension #" + std::to_string(dimid));
    d.name = name;
    // Asked twice, first for the number and then for the ids, because a netCDF-4 file may have
    // several unlimited dimensions where a classic one has at most one.
    int nunlimited = 0;
    check(nc_inq_unlimdims(ncid_, &nunlimited, nullptr), "inquire unlimited dimensions");
    if (nunlimited > 0) {
        std::vector<int> ids(static_cast<std::size_t>(nunlimited));
        check(nc_inq_unlimdims(ncid_, &nunlimited, ids.data()), "inquire unlimited dimensions");
        for (int id : ids) d.unlimited = d.unlimited || id == dimid;
    }
    return d;
}

std::vector<NcDim> NcFile::dims() const {
    std::vector<NcDim> all;
    for (int id = 0; id < ndims(); ++id) all.push_back(dim(id));
    return all;
}

std::optional<int> NcFile::find_var(std::string_view name) const {
    int id = -1;
    // Any failure counts as "not there", so this lookup does not throw on an error status; var()
    // by name turns the empty result into an exception.
    if (nc_inq_varid(ncid_, std::string(name).c_str(), &id) != NC_NOERR) return std::nullopt;
    return id;
}

NcVar NcFile::var(int varid) const {
    NcVar v;
    v.id = varid;
    char name[NC_MAX_NAME + 1] = {};
    int ndims = 0;
    // The number of dimensions comes first, so that the array of ids can be sized before the
    // second call fills it.
    check(nc_inq_var(ncid_, varid, name, &v.type, &ndims, nullptr, &v.natts),
          "inquire variable #" + std::to_string(varid));
    v.name = name;
    v.dimids.resize(static_cast<std::size_t>(ndims));
    check(nc_inq_vardimid(ncid_, varid, v.dimids.data()), "inquire dimensions of variable " + v.name);
    // The lengths are copied as they are now; a variable along an unlimited dimension may grow
    // afterwards, and `v` would not follow.
    for (int d : v.dimids) v.shape.push_back(dim(d).length);
    return v;
}

NcVar NcFile::var(std::string_view name) const {
    const auto id = find_var(name);
    // check() throws for this status, so the line below is reached only when an id was found.
    if (!id) check(NC_ENOTVAR, "find variable " + std::string(name));
    return var(*id);
}

std::vector<NcVar> NcFile::vars() const {
    std::vector<NcVar> all;
    for (int id = 0; id < nvars(); ++id) all.push_back(var(id));
    return all;
}

// Attributes are numbered from 0 without gaps, and each number is first turned into a name because
// the library looks up type and length by name.
std::vector<NcAtt> NcFile::atts(int varid) const {
    int n = 0;
    check(nc_inq_varnatts(ncid_, varid, &n), "inquire attributes of " + var_label(varid));
    std::vector<NcAtt> all;
    for (int number = 0; number < n; ++number) {
        char name[NC_MAX_NAME + 1] = {};
        check(nc_inq_attname(ncid_, varid, number, name), "inquire attributes of " + var_label(varid));
        NcAtt a;
        a.name = name;
        check(nc_inq_att(ncid_, varid, name, &a.type, &a.length), "inquire attribute " + a.name);
        all.push_back(std::move(a));
    }
    return all;
}

std::optional<NcAtt> NcFile::find_att(int varid, std::string_view name) const {
    NcAtt a;
    a.name = std::string(name);
    if (nc_inq_att(ncid_, varid, a.name.c_str(), &a.type, &a.length) != NC_NOERR) return std::nullopt;
    return a;
}

// The string has exactly the stored length, so any zero bytes the file keeps at the end of the
// text stay in it. A numeric attribute is refused by the library and throws.
std::string NcFile::att_text(int varid, std::string_view name) const {
    const std::string n(name);
    std::size_t length = 0;
    check(nc_inq_attlen(ncid_, varid, n.c_str(), &length), "read attribute " + n + " of " + var_label(varid));
    std::string text(length, '\0');
    check(nc_get_att_text(ncid_, varid, n.c_str(), text.data()), "read attribute " + n + " of " + var_label(varid));
    return text;
}

std::vector<double> NcFile::att_numbers(int varid, std::string_view name) const {
    const std::string n(name);
    std::size_t length = 0;
    check(nc_inq_attlen(ncid_, varid, n.c_str(), &length), "read attribute " + n + " of " + var_label(varid));
    std::vector<double> values(length);
    check(nc_get_att_double(ncid_, varid, n.c_str(), values.data()), "read attribute " + n + " of " + var_label(varid));
    return values;
}

// Uses the size of the type in the file, not that of the reader's buffer: shorts count 2 bytes
// each even when they are to be read as floats.
std::size_t NcFile::checked_size(const NcVar& v) const {
    std::size_t bytes = 0;
    check(nc_inq_type(ncid_, v.type, nullptr, &bytes), "inquire the type of variable " + v.name);
    return checked_count(v.shape, bytes, "variable " + v.name);
}

std::size_t NcFile::checked_count(std::span<const std::size_t> lengths, std::size_t value_bytes,
                                  const std::string& what) const {
    std::string shape;
    bool empty = false;
    // Zero lengths are looked for in a pass of their own, because the next loop divides by each
    // length. An array with one zero length holds nothing, however large the others are, and
    // passes with 0.
    for (const std::size_t n : lengths) {
        shape += (shape.empty() ? "" : " x ") + std::to_string(n);
        empty = empty || n == 0;
    }
    std::uint64_t values = empty ? 0 : 1;
    bool over = false;
    for (const std::size_t n : lengths) {
        if (empty || over) break;
        // Dividing the limit tests the product before it is formed, so a wrapped product cannot
        // slip through. For 65536 x 65536 the first step leaves 65536; the second compares that
        // with 2^28 / 65536 = 4096, sets `over` and ends the loop.
        over = values > kMaxReadValues / n;
        values *= n;
    }
    if (shape.empty()) shape = "1";
    if (over || values > kMaxReadValues) {
        throw InputError(product_, what + " declares " + shape + " values, more than the " +
                                       std::to_string(kMaxReadValues) + " a reader takes");
    }
    const std::uint64_t bytes = values * value_bytes;  // no more than 2^28 x a type's size
    // Only a file being read has a known length; for one being written it is 0, and the bound
    // would refuse every array that is not empty. A classic file of 1000 bytes passes 250 floats
    // (1000 bytes) and refuses 251 (1004). The header's own share is not subtracted, so this is an
    // upper bound.
    if (reading_) {
        const std::uint64_t room = netcdf4_ ? file_bytes_ * kDeflateRatio : file_bytes_;
        if (bytes > room) {
            throw InputError(product_, what + " declares " + shape + " values (" + std::to_string(bytes) +
                                           " bytes), more than a " + (netcdf4_ ? "netCDF-4" : "classic") +
                                           " file of " + std::to_string(file_bytes_) + " bytes can hold");
        }
    }
    return static_cast<std::size_t>(values);
}

namespace {
// nc_get_var fills the whole variable: the buffer must hold exactly that.
void check_buffer(const NcVar& v, std::size_t buffer, const std::string& file) {
    if (buffer != v.size()) {
        throw InputError(file, "read variable " + v.name + ": a buffer of " + std::to_string(buffer) +
                                   " values for " + std::to_string(v.size()));
    }
}
}  // namespace

// The shape is looked up afresh, so the buffer is compared with the variable as it is now. A
// stored value that does not fit the requested type makes the library return a range error, which
// is thrown like any other.
void NcFile::get_var(int varid, std::span<float> values) const {
    check_buffer(var(varid), values.size(), product_);
    check(nc_get_var_float(ncid_, varid, values.data()), "read " + var_label(varid));
}

void NcFile::get_var(int varid, std::span<double> values) const {
    check_buffer(var(varid), values.size(), product_);
    check(nc_get_var_double(ncid_, varid, values.data()), "read " + var_label(varid));
}

void NcFile::get_var(int varid, std::span<int> values) const {
    check_buffer(var(varid), values.size(), product_);
    check(nc_get_var_int(ncid_, varid, values.data()), "read " + var_label(varid));
}

void NcFile::get_vara(int varid, std::span<const std::size_t> start, std::span<const std::size_t> count,
                      std::span<float> values) const {
    const NcVar v = var(varid);
    std::size_t n = 1;
    for (std::size_t c : count) n *= c;
    // Checks only the number of starts and counts and the buffer's size: one step of a 10 x 360 x
    // 1000 variable, with counts 1, 360 and 1000, needs 360000 values. Whether the slab lies
    // inside the variable is left to the library, whose error then comes through check(). Unlike
    // check_slab(), a mismatch here is an InputError.
    if (start.size() != v.shape.size() || count.size() != v.shape.size() || n != values.size()) {
        throw InputError(product_, "read part of variable " + v.name + ": " + std::to_string(count.size()) +
                                       " counts and a buffer of " + std::to_string(values.size()) + " values for " +
                                       std::to_string(v.shape.size()) + " dimensions");
    }
    check(nc_get_vara_float(ncid_, varid, start.data(), count.data(), values.data()), "read " + var_label(varid));
}

}  // namespace radar
