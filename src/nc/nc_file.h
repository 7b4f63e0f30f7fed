#pragma once
// One handle over the netCDF-C API.  The file is closed on every path (an
// unfinished file is aborted).  Every call is checked: a failure throws
// ProductError naming the product, the operation and the library's message;
// a call that returns gives the library's status code, so diagnostic lines
// can show it.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace radar {

class NcFile {
public:
    // Creates `path` with the mode flags `mode` (nc_create).  `product` names
    // the product in error messages (its final name, not a temporary one).
    NcFile(const std::filesystem::path& path, int mode, std::string product);
    ~NcFile();
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    int ncid() const { return ncid_; }
    int create_status() const { return create_status_; }

    int def_dim(std::string_view name, std::size_t length, int& dimid);
    int def_var(std::string_view name, int type, std::initializer_list<int> dimids, int& varid);
    int put_att_text(int varid, std::string_view name, std::string_view value);
    int put_att_int(int varid, std::string_view name, std::span<const int> values);
    int put_att_int(int varid, std::string_view name, int value);
    int put_att_float(int varid, std::string_view name, std::span<const float> values);
    int put_att_float(int varid, std::string_view name, float value);
    int enddef();
    int put_vara_float(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                       const float* values);
    int put_vara_int(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                     const int* values);
    int put_vara_double(int varid, std::initializer_list<std::size_t> start,
                        std::initializer_list<std::size_t> count, const double* values);
    int close();

private:
    int check(int status, std::string_view operation);
    std::string product_;
    int ncid_ = -1;
    int create_status_ = 0;
    bool open_ = false;
};

}  // namespace radar
