#pragma once
// Writing analysis files: the record framing and the two plane encodings.
// Used by the synthetic storm generator and by the tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "analysis/header.h"

namespace radar {

struct WindGroup {
    std::int16_t direction;     // tenths of a degree, blowing from
    std::int16_t speed;         // tenths of m/s
    std::int16_t vertical;      // hundredths of m/s
    std::int16_t reflectivity;  // tenths of dBZ
    std::int16_t spare;
};

struct RuvGroup {
    float u;
    float v;
    float w;
    std::int16_t reflectivity;  // tenths of dBZ
    float spare;
};

std::string encode_wind_row(std::span<const WindGroup> row);
std::string encode_ruv_row(std::span<const RuvGroup> row);

// Appends one framed record: count, body, `padding` extra body bytes, count.
void append_record(std::string& out, std::string_view body, std::size_t padding = 0);

// A file of framed records, written in order.  Failures throw ProductError
// naming `name` (the path by default): a writer filling a temporary file
// reports the file the user asked for.
class RecordWriter {
public:
    explicit RecordWriter(const std::filesystem::path& path, std::string name = {});
    void write(std::string_view body, std::size_t padding = 0);
    void close();  // throws when the file could not be completed

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string name_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::string record_;
};

}  // namespace radar
