// The list-directed reader on any text, driven by a small program of reads
// taken from the input's first bytes (as the settings file and the flight
// tracks mix them: groups of integers, groups of reals, whole lines).
//
// Input: byte 0 gives the number of reads (1 to 16), the next bytes one read
// each: bits 0-1 the kind (0 integers, 1 and 3 reals, 2 a whole line), bits
// 2-7 the count of values (1 to 64).  The rest is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "text/list_directed.h"

namespace {

using radar::ReadStatus;

// A token that reads as an integer reads as the same value as a real.
void check_token(const std::string& token) {
    const auto as_int = radar::parse_list_int(token);
    const auto as_real = radar::parse_list_real(token);
    if (as_int) {
        FUZZ_CHECK(as_real.has_value());
        FUZZ_CHECK(*as_real == static_cast<float>(*as_int));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const std::size_t reads = 1 + data[0] % 16;
    if (size < 1 + reads) return -1;
    const std::uint8_t* program = data + 1;
    std::istringstream in(std::string(radar::fuzzing::as_text(data + 1 + reads, size - 1 - reads)));
    radar::ListDirectedReader reader(in);

    long last_line = 0;
    for (std::size_t n = 0; n < reads; ++n) {
        const int kind = program[n] & 3;
        const std::size_t count = 1 + (program[n] >> 2);
        ReadStatus status = ReadStatus::ok;
        if (kind == 2) {
            if (!reader.next_line()) status = ReadStatus::end_of_file;
        } else if (kind == 0) {
            std::array<std::int32_t, 64> values{};
            status = reader.read(std::span<std::int32_t>(values.data(), count));
        } else {
            std::array<float, 64> values{};
            status = reader.read(std::span<float>(values.data(), count));
        }
        // Lines are only ever consumed, one at a time.
        FUZZ_CHECK(reader.line_number() >= last_line);
        last_line = reader.line_number();
        if (status == ReadStatus::bad_value) {
            // The token named as bad does not convert.
            const bool expect_int = kind == 0;
            const std::string& token = reader.bad_token();
            FUZZ_CHECK(expect_int ? !radar::parse_list_int(token) : !radar::parse_list_real(token));
            check_token(token);
        }
        if (status == ReadStatus::end_of_file) break;
    }
    // The whole text, and each of its first words, as single tokens.
    const std::string text(radar::fuzzing::as_text(data + 1 + reads, size - 1 - reads));
    check_token(text);
    std::istringstream words(text);
    std::string word;
    for (int n = 0; n < 8 && words >> word; ++n) check_token(word);
    return 0;
}
