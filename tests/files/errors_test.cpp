// guarded_main: whatever a program's work throws becomes one line on
// standard error and exit status 1; a clean status passes through.
#include "files/errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace radar {
namespace {

// Each case runs with stderr captured, so the whole output is compared, including the newline: a
// second line or a missing program name would fail.
TEST(GuardedMain, EveryKindOfFailureIsOneLineAndStatusOne) {
    struct Case {
        const char* what;
        std::function<int()> body;
        std::string line;
    };
    // A bare throw has type void; the comma expression ending in 0 gives each lambda the int
    // result that the body's type needs. The thrown 7 covers what a handler for std::exception
    // would miss.
    const Case cases[] = {
        {"input error", [] { return (throw InputError("infiles", "line 3: bad"), 0); }, "prog: infiles: line 3: bad\n"},
        {"out of memory", [] { return (throw std::bad_alloc(), 0); }, "prog: not enough memory\n"},
        {"other exception", [] { return (throw std::runtime_error("broken"), 0); }, "prog: broken\n"},
        {"not an exception", [] { return (throw 7, 0); }, "prog: unexpected failure\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const int status = guarded_main("prog", c.body);
        // Reading the capture also ends it, which has to happen before the next round starts
        // another.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.what;
        EXPECT_EQ(status, 1) << c.what;
    }
    ::testing::internal::CaptureStderr();
    // 2 comes back as 2, so a returned status is not folded into the 1 that a throw gives.
    EXPECT_EQ(guarded_main("prog", [] { return 2; }), 2);
    EXPECT_EQ(guarded_main("prog", [] { return 0; }), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The line a loop over inputs writes for whatever one input threw.
TEST(FailureLine, NamesTheFileTheExceptionDoesNotAndShowsControlBytes) {
    struct Case {
        const char* what;
        std::function<void()> thrower;
        // The input being worked on. It appears in the line only when the exception carries no
        // file name: in.nc is dropped for x_xy.nc, and an empty name adds no prefix.
        std::string file;
        std::string line;
    };
    const Case cases[] = {
        {"file error names its own file", [] { throw ProductError("x_xy.nc", "cannot flush"); }, "in.nc",
         "prog: x_xy.nc: cannot flush"},
        {"memory", [] { throw std::bad_alloc(); }, "in.nc", "prog: in.nc: not enough memory"},
        {"library exception", [] { throw std::runtime_error("NetCDF: HDF error"); }, "in.nc",
         "prog: in.nc: NetCDF: HDF error"},
        {"no file", [] { throw std::logic_error("v before u"); }, "", "prog: v before u"},
        {"control bytes in the name", [] { throw std::runtime_error("bad"); }, "a\x1b[2Jb.nc",
         "prog: a\\x1b[2Jb.nc: bad"},
    };
    for (const auto& c : cases) {
        try {
            c.thrower();
            ADD_FAILURE() << c.what;
        } catch (...) {
            // The exception is not passed in, so the call has to be made inside the handler, while
            // it is still current.
            EXPECT_EQ(failure_line("prog", c.file), c.line) << c.what;
        }
    }
    try {
        throw InputError("infiles", "line 3: bad");
    } catch (...) {
        EXPECT_EQ(failure_text(), "infiles: line 3: bad");
    }
}

TEST(FailureReport, ProductFailuresGoOnAndStoppingEndsWithOne) {
    std::ostringstream out, err;
    FailureReport report("volcast", out, err);
    EXPECT_EQ(report.status(), 0);
    report.product_failed(ProductError("a.nc", "cannot create"));
    report.product_failed(ProductError("b.nc", "cannot create"));
    // Two failures still give 1: the status is a flag, and the count is kept apart.
    EXPECT_EQ(report.status(), 1);
    EXPECT_EQ(report.products_failed(), 2);
    EXPECT_EQ(report.stopped(InputError("c.w", "end of file")), 1);
    // The stream holds one line per call, in call order, the stopping error last.
    EXPECT_EQ(err.str(), "volcast: a.nc: cannot create\nvolcast: b.nc: cannot create\nvolcast: c.w: end of file\n");
}

}  // namespace
}  // namespace radar
