#pragma once
// Reading job archives (tar, optionally compressed) with libarchive: the
// members a conversion needs are extracted into a directory, or read into
// memory, chosen by the shell patterns that tarscript gives `tar`.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace radar::batch {

// The members tarscript extracts for the converters (its job files, which no
// converter reads, are left in the archive).
const std::vector<std::string>& converter_member_patterns();

struct Extraction {
    std::vector<std::string> extracted;  // member names, in archive order
    std::vector<std::string> skipped;    // "NAME: why" for matching members not extracted
};

// Extracts into `dir` every regular-file member whose name (without a
// leading "./") matches one of `patterns` (fnmatch, '*' matching any
// characters).  A member that is not a plain file name in `dir` (a path with
// '/', a link, a device) is skipped, never followed.  A later member of the
// same name replaces an earlier one, as with tar.  The whole archive is read,
// so a damaged one is noticed: throws InputError naming `archive`.
Extraction extract_members(const std::filesystem::path& archive, const std::vector<std::string>& patterns,
                           const std::filesystem::path& dir);

// The contents of the regular-file members named exactly in `names` (those
// present; a later member replaces an earlier one).  Throws InputError.
std::map<std::string, std::string> read_members(const std::filesystem::path& archive,
                                                const std::vector<std::string>& names);

}  // namespace radar::batch
