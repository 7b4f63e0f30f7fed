// stormgen's --set NAME=VALUE on any text (the input's lines are the
// assignments, applied in order), through to the analysis it writes (for a
// small grid): an assignment is taken or refused with an OptionError, and
// what was taken is what the written analysis's header holds, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/reader.h"
#include "files/errors.h"
#include "fuzz_support.h"
#include "stormgen/options.h"
#include "stormgen/storm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    const std::string text(fuzzing::as_text(data, size));
    const auto out = fuzzing::scratch_dir() / "a.w";
    std::vector<std::string> args = {"-o", out.string(), "--imax", "3", "--jmax", "2", "--kmax", "2"};
    for (std::size_t at = 0; at <= text.size() && args.size() < 40;) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        args.push_back("--set");
        args.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    Header header;
    StormgenOptions options;
    try {
        options = parse_stormgen_options(args);
        header = stormgen_header(options);
    } catch (const OptionError& e) {
        FUZZ_CHECK(std::strlen(e.what()) > 0);
        return 0;
    }
    // The analysis is written for grids of a few points only: stormgen
    // writes whatever grid the header is given, as large as it is.
    const auto points = static_cast<double>(header.imax()) * header.jmax() * header.kmax();
    if (points > 1000) return 0;
    try {
        write_storm(options.output, header, options.settings);
    } catch (const FileError&) {
        return 0;
    }
    const AnalysisFile file = readheader(out.filename().string(), out.parent_path());
    const Header& back = file.header();
    FUZZ_CHECK(back.text == header.text);
    FUZZ_CHECK(back.ints == header.ints);
    FUZZ_CHECK(std::memcmp(back.reals.data(), header.reals.data(), sizeof header.reals) == 0);
    return 0;
}
