#pragma once
// Reading job archives (tar, plain or compressed with gzip, bzip2 or xz)
// with libarchive: the members a conversion needs are extracted into a
// directory, or read into memory, chosen by the shell patterns that
// tarscript gives `tar`.  An archive is outside input: what it may make
// batchcast hold or write is bounded.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace radar::batch {

// A member the converters read (a list, a flight track, the settings, the
// summary) holds at most this much; a larger one is refused.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{16} << 20;
// At most this many members are extracted from one archive.
constexpr std::size_t kMaxExtractedMembers = 64;

// The members tarscript extracts for the converters (its job files, which no
// converter reads, are left in the archive).
const std::vector<std::string>& converter_member_patterns();

// The member's name as a file name: without the "./" in front (however many).
std::string plain_member_name(const std::string& stored);

struct SkippedMember {
    std::string name;  // as plain_member_name gives it
    std::string why;   // "a hard link to notes, not a file", ...
};

struct Extraction {
    std::vector<std::string> extracted;  // member names, in archive order
    std::vector<SkippedMember> skipped;  // matching members not extracted
};

// Extracts into `dir` every regular-file member whose name (without a
// leading "./") matches one of `patterns` (fnmatch, '*' matching any
// characters).  A member that is not a plain file name in `dir` (a path with
// '/'), or not a file of its own (a hard or symbolic link, a device, a FIFO)
// is skipped, never followed.  A later member of the same name replaces an
// earlier one, as with tar.  The whole archive is read, so a damaged one is
// noticed.  Throws InputError naming `archive` when it cannot be read, is
// damaged, or a matching member is larger than kMaxMemberBytes (or more
// than kMaxExtractedMembers match); Stopped on a stop request.
Extraction extract_members(const std::filesystem::path& archive, const std::vector<std::string>& patterns,
                           const std::filesystem::path& dir);

// The contents of the regular-file members named exactly in `names` (those
// present; a later member replaces an earlier one), under the same bounds.
std::map<std::string, std::string> read_members(const std::filesystem::path& archive,
                                                const std::vector<std::string>& names);

}  // namespace radar::batch
