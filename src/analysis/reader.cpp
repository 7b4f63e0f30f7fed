#include "analysis/reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "files/errors.h"
#include "analysis/bytes.h"
#include "text/diag.h"

namespace radar {

namespace {

constexpr std::size_t kIoBufferBytes = 1 << 20;

std::string count_text(std::uint64_t n) { return std::to_string(n); }

std::string record_name(int row, int level) {
    if (row == 0) return "header record";
    return "plane record of row " + std::to_string(row) + ", level " + std::to_string(level);
}

}  // namespace

DecodedPoint decode_wind_column(std::int16_t direction, std::int16_t speed, std::int16_t vertical,
                                std::int16_t reflectivity, bool positive_zero_w) {
    DecodedPoint p{kMissing, kMissing, kMissing, kMissing};
    const bool dbz_present = reflectivity >= -999;
    if (dbz_present) p.dbz = static_cast<float>(reflectivity) * 0.1f;
    if (direction >= -9990) {
        const float s = static_cast<float>(speed) * 0.1f;
        const float d = ((static_cast<float>(direction) * 0.1f) * 3.14159f) / 180.0f;
        p.u = -(s * std::sin(d));
        p.v = -(s * std::cos(d));
    }
    if (vertical >= -9989 && dbz_present) {
        p.w = static_cast<float>(vertical) * 0.01f;
        if (positive_zero_w) p.w = p.w + 0.0f;
    } else {
        p.u = p.v = p.w = kMissing;
    }
    return p;
}

DecodedPoint decode_ruv_column(float u, float v, float w, std::int16_t reflectivity, bool positive_zero_w) {
    if (u > kMissing && v > kMissing && w > kMissing) {
        return {u, v, positive_zero_w ? w + 0.0f : w, static_cast<float>(reflectivity) * 0.1f};
    }
    return {kMissing, kMissing, kMissing, kMissing};
}

AnalysisFile readheader(const std::string& name, const std::filesystem::path& dir) {
    AnalysisFile file;
    file.name_ = name;
    const std::filesystem::path path = dir / name;  // an absolute name stands as it is
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw InputError(name, std::string("cannot open the analysis file: ") + std::strerror(errno));
    file.file_.reset(f);
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        throw InputError(name, "cannot read the analysis file: not a regular file");
    }
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    file.io_buffer_.resize(kIoBufferBytes);
    std::setvbuf(f, file.io_buffer_.data(), _IOFBF, file.io_buffer_.size());

    std::vector<unsigned char> body;
    file.read_record(body, kHeaderBytes, 0, 0);
    file.header_ = decode_header(std::string_view(reinterpret_cast<const char*>(body.data()), kHeaderBytes));
    return file;
}

void AnalysisFile::read_record(std::vector<unsigned char>& body, std::size_t needed, int row, int level) {
    const auto what = [&] { return record_name(row, level); };
    unsigned char marker[4];
    if (std::fread(marker, 1, 4, file_.get()) != 4) {
        throw InputError(name_, what() + ": end of file");
    }
    const std::int32_t length = load_i32(marker);
    if (length < 0) {
        throw InputError(name_, what() + ": broken record frame (byte count " + std::to_string(length) + ")");
    }
    const auto n = static_cast<std::uint64_t>(length);
    if (n < needed) {
        throw InputError(name_, what() + ": record holds " + count_text(n) + " bytes, " + count_text(needed) +
                                    " needed");
    }
    body.resize(needed);
    if (std::fread(body.data(), 1, needed, file_.get()) != needed) {
        throw InputError(name_, what() + ": end of file inside the record");
    }
    if (n > needed) {
        if (offset_ + 4 + n > size_ || std::fseek(file_.get(), static_cast<long>(n - needed), SEEK_CUR) != 0) {
            throw InputError(name_, what() + ": end of file inside the record");
        }
    }
    unsigned char trailer[4];
    if (std::fread(trailer, 1, 4, file_.get()) != 4) {
        throw InputError(name_, what() + ": end of file before the record's closing byte count");
    }
    if (load_i32(trailer) != length) {
        throw InputError(name_, what() + ": broken record frame (closing byte count " +
                                    std::to_string(load_i32(trailer)) + ", opening " + std::to_string(length) + ")");
    }
    offset_ += 8 + n;
}

void ldpln(AnalysisFile& file, AnalysisGrids& grids, int imax, int jmax, int kmax, int iuv,
           const ReaderVariant& variant, std::ostream& out) {
    if (variant.print_diagnostics) {
        out << "INSIDE LDPLNW\n";
        diag(out, "IMAX,JMAX,KMAX,IUV = ", imax, jmax, kmax, iuv);
    }
    const int encoding = iuv == kWindEncoding ? kWindEncoding : kRuvEncoding;
    if (imax < 1 || jmax < 1 || kmax < 1) {
        throw InputError(file.name_, "grid sizes IMAX, JMAX, KMAX = " + std::to_string(imax) + ", " +
                                         std::to_string(jmax) + ", " + std::to_string(kmax) +
                                         ": each must be at least 1");
    }
    // Every plane record is at least 8 + bytes-per-column x IMAX bytes long.
    const std::uint64_t record_bytes =
        8 + static_cast<std::uint64_t>(plane_column_bytes(encoding)) * static_cast<std::uint64_t>(imax);
    const std::uint64_t records = static_cast<std::uint64_t>(jmax) * static_cast<std::uint64_t>(kmax);
    const std::uint64_t available = file.size_ - file.offset_;
    if (records > available / record_bytes) {
        throw InputError(file.name_, "file too short for its grid: " + std::to_string(kmax) + " x " +
                                         std::to_string(jmax) + " plane records of " + std::to_string(imax) +
                                         " columns need " + std::to_string(records) + " x " +
                                         std::to_string(record_bytes) + " bytes, " + std::to_string(available) +
                                         " remain after the header");
    }

    grids.u.resize(imax, jmax, kmax);
    grids.v.resize(imax, jmax, kmax);
    grids.w.resize(imax, jmax, kmax);
    grids.dbz.resize(imax, jmax, kmax);
    float* u = grids.u.data();
    float* v = grids.v.data();
    float* w = grids.w.data();
    float* dbz = grids.dbz.data();

    const auto columns = static_cast<std::size_t>(imax);
    const std::size_t needed_row = columns * static_cast<std::size_t>(plane_column_bytes(encoding));
    std::vector<unsigned char> row;
    row.reserve(needed_row);
    std::size_t p = 0;
    for (int k = 1; k <= kmax; ++k) {
        for (int j = 1; j <= jmax; ++j) {
            file.read_record(row, needed_row, j, k);
            const unsigned char* g = row.data();
            for (std::size_t i = 0; i < columns; ++i, ++p) {
                DecodedPoint d;
                if (encoding == kWindEncoding) {
                    d = decode_wind_column(load_i16(g), load_i16(g + 2), load_i16(g + 4), load_i16(g + 6),
                                           variant.positive_zero_w);
                    g += 10;
                } else {
                    d = decode_ruv_column(load_f32(g), load_f32(g + 4), load_f32(g + 8), load_i16(g + 12),
                                          variant.positive_zero_w);
                    g += 18;
                }
                u[p] = d.u;
                v[p] = d.v;
                w[p] = d.w;
                dbz[p] = d.dbz;
            }
        }
    }
}

}  // namespace radar
