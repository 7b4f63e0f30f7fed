// Gzipped members and analyses on any bytes, unpacked under a bound on what
// they may expand to.  A file that is not complete gzip data, or expands
// too far, is refused with an InputError and leaves nothing; what is
// unpacked is what zlib's own reader makes of it, its head is the head of
// it, and compressed again it comes back the same.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "batch/gzip_io.h"
#include "files/errors.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kBound = 1 << 20;

std::string zlib_gzread(const fs::path& p) {
    gzFile in = gzopen(p.c_str(), "rb");
    FUZZ_CHECK(in != nullptr);
    std::string out;
    char buf[65536];
    int n = 0;
    while ((n = gzread(in, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    gzclose(in);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    using namespace radar::batch;
    const fs::path gz = fuzzing::input_file("in.gz", data, size);
    const fs::path out = fuzzing::scratch_dir() / "out";
    fs::remove(out);
    try {
        gunzip_file(gz, out, kBound);
    } catch (const InputError&) {
        FUZZ_CHECK(!fs::exists(out));
        return 0;
    }
    const std::string plain = fuzzing::file_contents(out);
    FUZZ_CHECK(plain.size() <= kBound);
    FUZZ_CHECK(zlib_gzread(gz) == plain);
    FUZZ_CHECK(gunzip_head(gz, 64) == plain.substr(0, 64));

    const fs::path again = fuzzing::scratch_dir() / "again.gz";
    const fs::path back = fuzzing::scratch_dir() / "back";
    fs::remove(back);
    gzip_file(out, again, 1 + static_cast<int>(size % 9));
    gunzip_file(again, back, kBound);
    FUZZ_CHECK(fuzzing::file_contents(back) == plain);
    return 0;
}
