#include "nc/nc_file.h"

#include <netcdf.h>

#include <string>
#include <vector>

#include "files/errors.h"

namespace radar {

NcFile::NcFile(const std::filesystem::path& path, int mode, std::string product) : product_(std::move(product)) {
    create_status_ = check(nc_create(path.c_str(), mode, &ncid_), "create");
    open_ = true;
}

NcFile::~NcFile() {
    if (open_) nc_abort(ncid_);
}

int NcFile::check(int status, std::string_view operation) {
    if (status != NC_NOERR) {
        throw ProductError(product_, std::string(operation) + ": " + nc_strerror(status) + " (status " +
                                         std::to_string(status) + ")");
    }
    return status;
}

int NcFile::def_dim(std::string_view name, std::size_t length, int& dimid) {
    const std::string n(name);
    return check(nc_def_dim(ncid_, n.c_str(), length, &dimid), "define dimension " + n);
}

int NcFile::def_var(std::string_view name, int type, std::initializer_list<int> dimids, int& varid) {
    const std::string n(name);
    const std::vector<int> dims(dimids);
    return check(nc_def_var(ncid_, n.c_str(), type, static_cast<int>(dims.size()), dims.data(), &varid),
                 "define variable " + n);
}

int NcFile::put_att_text(int varid, std::string_view name, std::string_view value) {
    const std::string n(name);
    return check(nc_put_att_text(ncid_, varid, n.c_str(), value.size(), value.data()), "put attribute " + n);
}

int NcFile::put_att_int(int varid, std::string_view name, std::span<const int> values) {
    const std::string n(name);
    return check(nc_put_att_int(ncid_, varid, n.c_str(), NC_INT, values.size(), values.data()), "put attribute " + n);
}

int NcFile::put_att_int(int varid, std::string_view name, int value) {
    return put_att_int(varid, name, std::span<const int>(&value, 1));
}

int NcFile::put_att_float(int varid, std::string_view name, std::span<const float> values) {
    const std::string n(name);
    return check(nc_put_att_float(ncid_, varid, n.c_str(), NC_FLOAT, values.size(), values.data()),
                 "put attribute " + n);
}

int NcFile::put_att_float(int varid, std::string_view name, float value) {
    return put_att_float(varid, name, std::span<const float>(&value, 1));
}

int NcFile::enddef() { return check(nc_enddef(ncid_), "leave define mode"); }

namespace {
std::string var_name(int ncid, int varid) {
    char name[NC_MAX_NAME + 1] = {};
    if (nc_inq_varname(ncid, varid, name) != NC_NOERR) return "#" + std::to_string(varid);
    return name;
}
}  // namespace

int NcFile::put_vara_float(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                           const float* values) {
    return check(nc_put_vara_float(ncid_, varid, std::data(start), std::data(count), values),
                 "write variable " + var_name(ncid_, varid));
}

int NcFile::put_vara_int(int varid, std::initializer_list<std::size_t> start, std::initializer_list<std::size_t> count,
                         const int* values) {
    return check(nc_put_vara_int(ncid_, varid, std::data(start), std::data(count), values),
                 "write variable " + var_name(ncid_, varid));
}

int NcFile::put_vara_double(int varid, std::initializer_list<std::size_t> start,
                            std::initializer_list<std::size_t> count, const double* values) {
    return check(nc_put_vara_double(ncid_, varid, std::data(start), std::data(count), values),
                 "write variable " + var_name(ncid_, varid));
}

int NcFile::close() {
    open_ = false;
    return check(nc_close(ncid_), "close");
}

}  // namespace radar
