#pragma once
// Product names claimed in the output directory.  Before an archive writes
// a product there, it claims the name: a small file under
// OUT/.batchcast-claims/ that names the archive, made complete under a name
// of its own and then linked in, which fails when the claim is there
// already (as O_EXCL does, and atomic also where the output directory is
// shared by many nodes over NFS).  A name claimed by another archive, of
// this run or an earlier one, is refused; the archive's own claim (a
// conversion done again) stands.  A product there from before claims were
// kept is claimed by the first archive that names it.
#include <filesystem>
#include <string>

namespace radar::batch {

// Where the claims of `out_dir` are kept.
std::filesystem::path claims_dir(const std::filesystem::path& out_dir);

// Claims `stored` (a file name in `out_dir`) for the archive `archive`.
// Throws InputError naming `archive_path` when another archive has it, or
// when the claim cannot be made.
void claim_product(const std::filesystem::path& out_dir, const std::string& stored, const std::string& archive,
                   const std::filesystem::path& archive_path);

}  // namespace radar::batch
