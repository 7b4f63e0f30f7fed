#include "stormgen/analysis_writer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "analysis/bytes.h"

namespace radar {

std::string encode_wind_row(std::span<const WindGroup> row) {
    std::string body;
    body.reserve(row.size() * 10);
    for (const auto& g : row) {
        append_i16(body, g.direction);
        append_i16(body, g.speed);
        append_i16(body, g.vertical);
        append_i16(body, g.reflectivity);
        append_i16(body, g.spare);
    }
    return body;
}

std::string encode_ruv_row(std::span<const RuvGroup> row) {
    std::string body;
    body.reserve(row.size() * 18);
    for (const auto& g : row) {
        append_f32(body, g.u);
        append_f32(body, g.v);
        append_f32(body, g.w);
        append_i16(body, g.reflectivity);
        append_f32(body, g.spare);
    }
    return body;
}

void append_record(std::string& out, std::string_view body, std::size_t padding) {
    const auto length = static_cast<std::uint32_t>(body.size() + padding);
    append_u32(out, length);
    out += body;
    out.append(padding, '\0');
    append_u32(out, length);
}

RecordWriter::RecordWriter(const std::filesystem::path& path) : path_(path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error(path.string() + ": cannot create: " + std::strerror(errno));
    file_.reset(f);
}

void RecordWriter::write(std::string_view body, std::size_t padding) {
    record_.clear();
    append_record(record_, body, padding);
    if (std::fwrite(record_.data(), 1, record_.size(), file_.get()) != record_.size()) {
        throw std::runtime_error(path_.string() + ": write failed: " + std::strerror(errno));
    }
}

void RecordWriter::close() {
    if (!file_) return;
    const bool ok = std::fclose(file_.release()) == 0;
    if (!ok) throw std::runtime_error(path_.string() + ": write failed: " + std::strerror(errno));
}

}  // namespace radar
