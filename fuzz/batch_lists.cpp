// batchcast's lists on any text: a list of archives (listanalysis.tars) and
// the four lists of an archive that name its products.  A list that cannot
// be read is refused with an InputError; otherwise every archive is either
// refused with a reason or has a name jobwright would take, found beside
// the list, named once; every product taken is a plain .nc name.
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "batch/archive_run.h"
#include "batch/job_products.h"
#include "files/errors.h"
#include "fuzz_support.h"
#include "scripts/script_words.h"

namespace {

bool literal_for_the_shell(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '+' || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    using namespace radar::batch;
    const std::string text(fuzzing::as_text(data, size));

    const auto list = fuzzing::input_file("listanalysis.tars", data, size);
    try {
        std::set<std::string> names;
        for (const ArchiveJob& job : jobs_from_list(list)) {
            if (!job.fault.empty()) continue;
            FUZZ_CHECK(!scripts::word_fault(job.name, scripts::WordKind::archive_name));
            FUZZ_CHECK(job.name.size() <= 27);
            FUZZ_CHECK(job.path.parent_path() == list.parent_path());
            FUZZ_CHECK(job.path.filename().string().rfind(job.name + ".t", 0) == 0);
            FUZZ_CHECK(names.insert(job.name).second);
        }
    } catch (const InputError&) {
    }

    // The same text as the four product lists, cut at record separators.
    std::string parts[4];
    std::size_t n = 0;
    for (char c : text) {
        if (c == '\x1e' && n < 3) {
            ++n;
        } else {
            parts[n] += c;
        }
    }
    std::istringstream infiles(parts[0]), outfiles(parts[1]), infiles_profile(parts[2]), outfiles_profile(parts[3]);
    try {
        for (const std::string& p : listed_products(infiles, outfiles, infiles_profile, outfiles_profile)) {
            FUZZ_CHECK(!p.empty() && p.size() <= 80 + 32);
            if (product_name_fault(p)) continue;
            FUZZ_CHECK(p.size() > 3 && p.compare(p.size() - 3, 3, ".nc") == 0);
            FUZZ_CHECK(p[0] != '-' && p[0] != '.');
            for (char c : p) FUZZ_CHECK(literal_for_the_shell(c));
            FUZZ_CHECK(stored_name(p) == p + ".gz");
        }
    } catch (const InputError&) {
    }
    return 0;
}
