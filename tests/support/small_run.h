#pragma once
// A working directory with one small generated analysis in both converters'
// lists (and an outbound flight track), for the tests that run the programs.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {

// `infiles` as given (it names a.w, and more when a test wants them).
inline void prepare_small_run(const TempDir& dir, const std::string& infiles = "a.w\n") {
    ASSERT_EQ(run_program(STORMGEN_BIN, "-o a.w --imax 8 --jmax 6 --kmax 3", dir).status, 0);
    dir.write("infiles", infiles);
    dir.write("outfiles", "a.nc\n");
    dir.write("infiles_profile", "a.w\n");
    dir.write("outfiles_profile", "p.nc\n");
    std::string track;
    for (int g = 0; g < 9; ++g) {
        for (int t = 0; t < 400; ++t) track += " 1.0";
        track += "\n";
    }
    dir.write("aziradout", track);
}

}  // namespace radar::testing
