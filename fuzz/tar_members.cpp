// Job archives on any bytes (tar, or compressed tar): the members the
// converters need extracted into a directory and the lists read into
// memory.  An archive that cannot be used is refused with an InputError;
// whatever is extracted is a plain file of the directory within the bounds,
// and the two ways of reading agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "batch/tar_members.h"
#include "files/errors.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    using namespace radar::batch;
    const fs::path archive = fuzzing::input_file("job.tar", data, size);
    const fs::path dir = fuzzing::scratch_dir() / "members";
    fs::remove_all(dir);
    fs::create_directory(dir);

    const std::vector<std::string> lists = {"infiles", "outfiles", "infiles_profile", "outfiles_profile"};
    bool extracted = false, read = false;
    Extraction x;
    std::map<std::string, std::string> in_memory;
    try {
        x = extract_members(archive, converter_member_patterns(), dir);
        extracted = true;
    } catch (const InputError&) {
    }
    try {
        in_memory = read_members(archive, lists);
        read = true;
    } catch (const InputError&) {
    }
    // The whole archive is read either way: both refuse it or neither does.
    FUZZ_CHECK(extracted == read);

    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++files;
        const std::string name = e.path().filename().string();
        FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(e.path())));
        FUZZ_CHECK(fs::file_size(e.path()) <= kMaxMemberBytes);
        if (extracted) FUZZ_CHECK(std::find(x.extracted.begin(), x.extracted.end(), name) != x.extracted.end());
    }
    FUZZ_CHECK(files <= kMaxExtractedMembers);
    if (!extracted) return 0;
    FUZZ_CHECK(files == x.extracted.size());
    for (const std::string& name : x.extracted) {
        FUZZ_CHECK(name.find('/') == std::string::npos && name != "." && name != ".." && !name.empty());
        FUZZ_CHECK(name.rfind("./", 0) != 0);
    }
    for (const std::string& list : lists) {
        const bool on_disk = std::find(x.extracted.begin(), x.extracted.end(), list) != x.extracted.end();
        FUZZ_CHECK(on_disk == (in_memory.count(list) == 1));
        if (on_disk) FUZZ_CHECK(fuzzing::file_contents(dir / list) == in_memory.at(list));
    }
    return 0;
}
