// The outcome lines that `batchcast collect` reads back (LOGS/NAME.result)
// on any text.  A line that is not an outcome gives nothing (a `missing`
// archive); one that is reads back the same once written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/summary.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    using namespace radar::batch;
    const std::string text(fuzzing::as_text(data, size));
    const std::string line = text.substr(0, text.find('\n'));
    if (const auto r = parse_summary_line(line)) {
        FUZZ_CHECK(!r->name.empty());
        FUZZ_CHECK(r->products >= 0 && r->seconds >= 0);
        const std::string written = summary_line(*r);
        FUZZ_CHECK(written.find('\n') == std::string::npos);
        const auto again = parse_summary_line(written);
        FUZZ_CHECK(again);
        FUZZ_CHECK(summary_line(*again) == written);
        FUZZ_CHECK(again->status == r->status && again->products == r->products && again->log == r->log);
    }
    // As a recorded outcome: the archive's own, or missing.
    fuzzing::input_file("job.result", data, size);
    const ArchiveResult recorded = recorded_result(fuzzing::scratch_dir(), "job");
    FUZZ_CHECK(recorded.name == "job");
    if (recorded.status != Status::missing) FUZZ_CHECK(parse_summary_line(line));
    return 0;
}
