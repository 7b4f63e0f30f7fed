#pragma once
// gzip files written and read in-process.
//
// Written: the product cut into pieces of 1 MiB, each compressed with
// libdeflate on every core into a gzip member of its own, the members one
// after the other (RFC 1952 allows that; gunzip, zlib and every gzip reader
// read them as one stream).  The first member keeps the original's name and
// modification time, as `gzip` does, and the file gets that time too.  The
// bytes depend on the content and the level only, never on the threads.
//
// Read: files of one or several members, with a bound on what they may
// expand to, into a scratch directory.
//
// Both look for a stop request between pieces (throwing Stopped) and read
// only regular files, never waiting on a FIFO.
#include <cstdint>
#include <filesystem>
#include <string>

#include "files/atomic_file.h"

namespace radar::batch {

// Level 6 is gzip's default; 1 is the fastest, 9 the smallest.
constexpr int kGzipLevel = 6;

// Bytes of each independently compressed piece.
constexpr std::size_t kGzipPieceBytes = std::size_t{1} << 20;

// Compresses `source` into a file for `target`, complete but not named yet,
// on its way to the disk: the caller flushes and names it (with others, so
// that naming one never waits for the journal to commit another).  Throws
// ProductError naming the target when it cannot be written, InputError when
// `source` cannot be read.
AtomicFile gzip_into(const std::filesystem::path& source, const std::filesystem::path& target, int level = kGzipLevel);

// gzip_into, then the file flushed and named at once (the directory flushed too).
void gzip_file(const std::filesystem::path& source, const std::filesystem::path& target, int level = kGzipLevel);

// Decompresses the gzip file `source` into `target`, a new file in a private
// directory (refused when it exists, removed again when anything fails).
// Throws InputError naming `source` when it is not complete gzip data or
// would expand to more than `max_bytes`.
void gunzip_file(const std::filesystem::path& source, const std::filesystem::path& target, std::uint64_t max_bytes);

// The first `bytes` bytes `source` expands to (fewer when it holds fewer),
// without reading the rest.  Throws InputError as above.
std::string gunzip_head(const std::filesystem::path& source, std::size_t bytes);

}  // namespace radar::batch
