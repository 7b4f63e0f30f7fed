#pragma once
// The analysis file reader shared by both converters: `readheader` opens the
// file and reads the header record, `ldpln` reads every plane record into
// the grids u, v, w and dbz.
//
// Record framing: a 4-byte little-endian byte count, the body, the same count
// again.  A body longer than what is taken from it is skipped to its end; a
// shorter one, an end of file or a broken frame stops the run (InputError).
// Only a regular file is read (a FIFO, a device or a directory is refused
// without waiting on it).  The file is read in large blocks; the frames of a
// block are checked before its records are decoded, on every core.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "analysis/header.h"
#include "analysis/bytes.h"
#include "files/atomic_file.h"

namespace radar {

// IUV: the plane encoding named by the keyword.
inline constexpr int kWindEncoding = 0;  // five 16-bit integers per column
inline constexpr int kRuvEncoding = 1;   // three reals, a 16-bit reflectivity, a real

// Bytes of one grid column in a plane record.
inline constexpr int plane_column_bytes(int iuv) {
    return static_cast<int>(iuv == kWindEncoding ? kWindColumnBytes : kRuvColumnBytes);
}

// How the two converters' readers differ.
struct ReaderVariant {
    bool print_diagnostics;  // volcast prints "INSIDE LDPLNW" and the sizes
    bool positive_zero_w;    // legcast adds 0.0 to every stored w
};
inline constexpr ReaderVariant kVolcastReader{true, false};
inline constexpr ReaderVariant kLegcastReader{false, true};

class AnalysisFile {
public:
    AnalysisFile(AnalysisFile&& other) noexcept;
    AnalysisFile& operator=(AnalysisFile&&) = delete;
    AnalysisFile(const AnalysisFile&) = delete;
    AnalysisFile& operator=(const AnalysisFile&) = delete;
    ~AnalysisFile();

    const Header& header() const { return header_; }
    Header& header() { return header_; }
    const std::string& name() const { return name_; }
    // The file's identity, so that no product is written over it.
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

    // Where a record's body lies in the block being read, and its byte count.
    struct Frame {
        std::size_t body;
        std::uint64_t size;
    };

private:
    friend AnalysisFile readheader(const std::string& name, const std::filesystem::path& dir);
    friend void ldpln(AnalysisFile& file, AnalysisGrids& grids, int imax, int jmax, int kmax, int iuv,
                      const ReaderVariant& variant, std::ostream& out);
    AnalysisFile() = default;

    // Reads up to `count` bytes at `offset` (into block `which` of the two);
    // returns how many.
    std::size_t read_at(std::uint64_t offset, unsigned char* into, std::size_t count);
    std::size_t read_block(int which, std::uint64_t offset, std::size_t count);
    // A record too long for a block, whose count has been checked: checks
    // its closing count and reads the first `needed` bytes of its body to
    // the start of block `which`.
    Frame long_record(int which, std::uint64_t offset, std::size_t needed, const std::string& what);

    int fd_ = -1;
    std::string name_;
    std::uint64_t size_ = 0;    // bytes in the file
    std::uint64_t offset_ = 0;  // where the next record begins
    dev_t device_ = 0;
    ino_t inode_ = 0;
    Header header_;
    std::array<std::vector<unsigned char>, 2> blocks_;  // the bytes being framed and decoded, two in turn
    std::unique_ptr<ReadGuard> guard_;  // no product replaces the file while it is read
};

// `readheader` ("read header"): opens the analysis file `name` (the trimmed
// list field; relative names are taken in `dir`) and reads its header.
AnalysisFile readheader(const std::string& name, const std::filesystem::path& dir = ".");

// `ldpln` ("load planes"): reads the KMAX x JMAX plane records, levels
// outermost, into the grids
// (resized to the analysis; storage is kept between analyses).  The sizes
// must each be at least 1 and the file long enough for all its planes: both
// are checked against the file size before the grids are sized.
void ldpln(AnalysisFile& file, AnalysisGrids& grids, int imax, int jmax, int kmax, int iuv,
           const ReaderVariant& variant, std::ostream& out);

// The decoding of one grid column, exposed for tests.
struct DecodedPoint {
    float u, v, w, dbz;
};
DecodedPoint decode_wind_column(std::int16_t direction, std::int16_t speed, std::int16_t vertical,
                                std::int16_t reflectivity, bool positive_zero_w);
DecodedPoint decode_ruv_column(float u, float v, float w, std::int16_t reflectivity, bool positive_zero_w);

}  // namespace radar
