// The netCDF product readers of cfcast and quicklook, through the checked
// open every reader uses, on netCDF files made here from the fuzz input:
//  - byte 0, bit 0 set: the rest is the file itself (as NAME.nc.gz when
//    bit 1 is set).  Its header is read by the length check; only a classic
//    file is given to the netCDF library (the HDF5 library is not ours to
//    fuzz), and gzip data is expanded within a small bound.
//  - otherwise the input describes a product: bits 1-2 the format
//    (CDF-1, CDF-2, CDF-5, netCDF-4), bit 3 gzip it, bits 4-5 the kind
//    (volume, profile, maximum-reflectivity display, wind display), bit 6 an
//    unlimited time; then one byte per dimension (its length, 255 meaning
//    46341 for a horizontal one in a netCDF-4 file), one per variable (written as a ramp or from
//    the input, not written, left out, stored as double, its dimensions
//    reversed), one per header attribute (kept, left out, stored as double),
//    and the values.
// Every fault must be an InputError naming the file; nothing else may
// escape, and no reader may take memory the file cannot back.
#include <netcdf.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cf/cf_layout.h"
#include "cf/product_reader.h"
#include "files/errors.h"
#include "fuzz_support.h"
#include "nc/checked_input.h"
#include "nc/declared_length.h"
#include "nc/nc_file.h"
#include "product/attributes.h"
#include "centre/centre.h"
#include "quicklook/plan_view.h"
#include "quicklook/section_view.h"
#include "quicklook/product.h"

namespace {

using namespace radar;

// The input read a byte or a float at a time; zeros once it is used up.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    float real() {
        std::uint8_t b[4] = {byte(), byte(), byte(), byte()};
        float v = 0;
        std::memcpy(&v, b, 4);
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Dim {
    std::string name;
    std::size_t length;
};

struct Var {
    std::string name;
    std::vector<std::string> dims;
    nc_type type;
};

// The variables of the two display products (the volume and profile
// products come from the CF layout tables, which the reader checks against).
std::vector<Var> display_vars(bool maxdbz) {
    std::vector<Var> v = {{"lats", {"lats"}, NC_FLOAT}, {"lons", {"lons"}, NC_FLOAT}, {"time", {"time"}, NC_DOUBLE}};
    if (maxdbz) {
        v.push_back({"MAXREFLECTIVITY", {"lats", "lons"}, NC_FLOAT});
    } else {
        for (const char* level : {"00500", "02000"}) {
            v.push_back({std::string("u_") + level, {"lats", "lons"}, NC_FLOAT});
            v.push_back({std::string("v_") + level, {"lats", "lons"}, NC_FLOAT});
        }
    }
    return v;
}

void write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> gzipped(const std::vector<unsigned char>& plain) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::vector<unsigned char> out(deflateBound(&z, plain.size()) + 64);
    z.next_in = const_cast<unsigned char*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Makes the product the input describes at `path`; false when the library
// refuses the description itself (two dimensions of one name, say).
bool make_product(Bytes& in, std::uint8_t mode, const std::filesystem::path& path) {
    static const int kFormats[4] = {NC_CLASSIC_MODEL, NC_64BIT_OFFSET, NC_64BIT_DATA, NC_NETCDF4};
    const int format = kFormats[(mode >> 1) & 3];
    const bool netcdf4 = format == NC_NETCDF4;
    const int kind = (mode >> 4) & 3;
    const bool unlimited = (mode & 0x40) != 0;

    std::vector<Dim> dims;
    std::vector<Var> vars;
    if (kind < 2) {
        const CfLayout& layout = cf_layout(kind == 0 ? ProductKind::volume : ProductKind::profile);
        for (const auto& d : layout.dims) dims.push_back({d.name, 1});
        for (const auto& v : layout.variables) {
            vars.push_back({v.original, dimension_names(v.original_dims), v.role == CfRole::flag ? NC_INT : NC_FLOAT});
        }
    } else {
        dims = {{"time", 1}, {"lats", 1}, {"lons", 1}};
        vars = display_vars(kind == 2);
    }
    for (Dim& d : dims) {
        const std::uint8_t b = in.byte();
        // Only the horizontal dimensions grow huge: a file whose variables
        // hold more bytes than 64 bits count, the library cannot make.
        const bool horizontal = d.name == "x" || d.name == "y" || d.name == "radius" || d.name == "lats" ||
                                d.name == "lons";
        d.length = b == 255 && netcdf4 && horizontal ? 46341 : 1 + b % 9;
    }
    NcFile nc(path, format | NC_CLOBBER, "made.nc");
    std::vector<int> dimids;
    for (const Dim& d : dims) {
        int id = -1;
        nc.def_dim(d.name, d.name == "time" && unlimited ? NC_UNLIMITED : d.length, id);
        dimids.push_back(id);
    }
    const auto dim_id = [&](const std::string& name) {
        for (std::size_t n = 0; n < dims.size(); ++n) {
            if (dims[n].name == name) return dimids[n];
        }
        return dimids[0];
    };
    struct Made {
        int id;
        std::uint8_t how;
        std::vector<std::size_t> count;  // all of it; one record along an unlimited time
        std::size_t values;
    };
    std::vector<Made> made;
    for (Var& v : vars) {
        const std::uint8_t how = in.byte();
        if (how % 8 == 5) continue;  // left out
        if (how % 8 == 6) v.type = NC_DOUBLE;
        if (how % 8 == 7) std::reverse(v.dims.begin(), v.dims.end());
        std::vector<int> ids;
        std::vector<std::size_t> count;
        std::size_t values = 1;
        for (const auto& d : v.dims) {
            ids.push_back(dim_id(d));
            for (const Dim& dim : dims) {
                if (dim.name == d) count.push_back(d == "time" && unlimited ? 1 : dim.length);
            }
            values *= count.back();
        }
        int id = -1;
        nc.def_var(v.name, v.type, std::span<const int>(ids), id);
        made.push_back({id, how, count, values});
    }
    Header header = blank_header();
    header.text[1] = "050828I1";
    if (mode & 0x80) {
        for (char& c : header.text[1]) c = static_cast<char>(in.byte());
    }
    put_header_attributes(nc, header);
    for (const NcAtt& a : header_attribute_layout()) {
        const std::uint8_t b = in.byte();
        if (b % 8 == 1) nc_del_att(nc.ncid(), NC_GLOBAL, a.name.c_str());
        if (b % 8 == 2 && a.type != NC_CHAR) nc.put_att_double(NC_GLOBAL, a.name, static_cast<double>(in.real()));
    }
    nc.enddef();
    for (const Made& m : made) {
        const std::uint8_t how = m.how % 8;
        if (how == 4 || m.values > 100000) continue;  // not written
        std::vector<double> values(m.values);
        // A ramp a grid could have (0.01 to 0.16 degrees a step), or values
        // from the input, which may be anything.
        const double step = 0.01 * (1 + in.byte() % 16);
        for (std::size_t n = 0; n < values.size(); ++n) {
            values[n] = how < 2 ? 20.0 + step * static_cast<double>(n) : static_cast<double>(in.real());
        }
        const std::vector<std::size_t> start(m.count.size(), 0);
        nc_put_vara_double(nc.ncid(), m.id, start.data(), m.count.data(), values.data());
    }
    nc.close();
    return true;
}

// What the readers make of the file; only InputError may escape them.
void read_everything(const std::filesystem::path& path, const std::string& name) {
    try {
        const ProductFile product = read_product(path, name);
        for (const auto& a : product.description().arrays) FUZZ_CHECK(a.size() > 0);
    } catch (const InputError& e) {
        FUZZ_CHECK(e.file() == name);
    }
    using namespace radar::quicklook;
    try {
        const NcFile nc = NcFile::open_for_reading(path, name);
        const ProductInfo info = read_info(nc, name);
        for (const Picture p : {Picture::maxdbz, Picture::wind, Picture::tangential, Picture::radial}) {
            try {
                const PlanData plan = read_plan(nc, info, p, 2.0);
                FUZZ_CHECK(plan.shade.size() == static_cast<std::size_t>(plan.grid.ni) * plan.grid.nj);
                plan_layout(plan, info);
            } catch (const InputError& e) {
                FUZZ_CHECK(e.file() == name);
            }
        }
        try {
            section_layout(read_section(nc, info), info);
        } catch (const InputError& e) {
            FUZZ_CHECK(e.file() == name);
        }
        GeoGrid grid;
        Field u, v;
        if (read_display_wind(nc, 2.0, grid, u, v)) centre::circulation_centre(grid, u, v);
    } catch (const InputError& e) {
        FUZZ_CHECK(e.file() == name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string name = (mode & 3) == 3 ? "p.nc.gz" : "p.nc";
    const std::filesystem::path path = fuzzing::scratch_dir() / name;
    if (mode & 1) {
        const std::span<const unsigned char> file(data + 1, size - 1);
        declared_length(file);
        if (mode & 2) {
            std::size_t at = 0;
            const ChunkReader read = [&](unsigned char* into, std::size_t n) {
                const std::size_t got = std::min(n, file.size() - at);
                std::memcpy(into, file.data() + at, got);
                at += got;
                return got;
            };
            try {
                const auto image = gunzip_netcdf(read, name, 1 << 20);
                FUZZ_CHECK(image.size() <= (1u << 20));
            } catch (const InputError& e) {
                FUZZ_CHECK(e.file() == name);
            }
        }
        // Only a classic file goes on to the library.
        if (file.size() < 4 || std::memcmp(file.data(), "CDF", 3) != 0) return 0;
        write_file(path, std::vector<unsigned char>(file.begin(), file.end()));
        read_everything(path, name);
        return 0;
    }
    Bytes in(data + 1, size - 1);
    const std::filesystem::path made = fuzzing::scratch_dir() / "made.nc";
    try {
        if (!make_product(in, mode, made)) return 0;
    } catch (const ProductError&) {
        return 0;
    }
    const std::string product = (mode & 8) ? "p.nc.gz" : "p.nc";
    const std::filesystem::path at = fuzzing::scratch_dir() / product;
    if (mode & 8) {
        write_file(at, gzipped(read_file(made)));
    } else {
        std::filesystem::rename(made, at);
    }
    read_everything(at, product);
    return 0;
}
