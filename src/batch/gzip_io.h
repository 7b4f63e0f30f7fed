#pragma once
// gzip files written and read in-process with zlib, as `gzip -f` and
// `gunzip -f` leave them: the compressed file keeps the original's name and
// modification time in its header (and gets its modification time), and
// reading accepts files of several concatenated members.
#include <filesystem>

namespace radar::batch {

// zlib's level 6 is gzip's default (-6): the same lazy-matching parameters.
constexpr int kGzipLevel = 6;

// Compresses `source` into `target` (written under a temporary name beside it
// and renamed into place when complete).  Throws ProductError naming the
// target when it cannot be written, InputError when `source` cannot be read.
void gzip_file(const std::filesystem::path& source, const std::filesystem::path& target, int level = kGzipLevel);

// Decompresses the gzip file `source` into `target` (atomically, as above).
// Throws InputError naming `source` when it is not complete gzip data.
void gunzip_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace radar::batch
