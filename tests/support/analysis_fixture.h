#pragma once
// Analyses with known values and a volcast run over them in a temporary
// working directory, for the tests that run the whole driver.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/expected_coordinates.h"
#include "support/known_analysis.h"
#include "support/printed_lines.h"
#include "support/workdir.h"
#include "volume/volcast.h"

namespace radar::testing {

struct VolcastRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Writes the lists (one name a line) into `dir` and runs volcast there.
inline VolcastRun run_volcast_in(const TempDir& dir, const std::vector<std::string>& inputs,
                                 const std::vector<std::string>& outputs) {
    std::string in, out;
    for (const auto& n : inputs) in += n + "\n";
    for (const auto& n : outputs) out += n + "\n";
    dir.write("infiles", in);
    dir.write("outfiles", out);
    std::ostringstream o, e;
    VolcastRun r;
    r.status = run_volcast(dir.path(), o, e);
    r.out = o.str();
    r.err = e.str();
    return r;
}

// Writes the analysis under `input` and converts it into `output`.
inline VolcastRun convert(const TempDir& dir, const TestAnalysis& a, const std::string& input,
                          const std::string& output) {
    a.write(dir / input);
    return run_volcast_in(dir, {input}, {output});
}

// The settings file shipped with the sources.
inline std::string example_parameters() { return read_file(std::filesystem::path(RADARCAST_SOURCE_DIR) / "examples/parameters.txt"); }

}  // namespace radar::testing
