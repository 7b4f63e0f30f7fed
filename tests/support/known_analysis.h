#pragma once
// A small analysis with a distinct, present value at every point, written as
// an RUV analysis file so that the grids the reader gives are known exactly.
// The header places it at 26.5 N, 88.25 W, 12:30 to 13:00 UTC, with uneven
// spacings; fixtures adjust it to their needs.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "analysis/header.h"
#include "stormgen/analysis_writer.h"
#include "support/workdir.h"
#include "text/fields.h"

namespace radar::testing {

class KnownAnalysis {
public:
    // `real_base`: the header reals not set below are real_base + n.
    KnownAnalysis(int imax, int jmax, int kmax, const std::string& storm = "TESTSTORM", float real_base = 0.5f)
        : imax_(imax), jmax_(jmax), kmax_(kmax) {
        header = blank_header();
        header.text[0] = "RUV ";
        header.text[1] = "050828I1";
        header.text[2] = fixed_field(storm, 12);
        header.text[3] = "TA  ";
        header.text[4] = fixed_field("VALUES CHECK", 32);
        header.text[5] = fixed_field("2005-08-28 12:31:07", 32);
        header.text[6] = fixed_field("fixture", 28);
        header.ints = {imax, jmax, kmax, 24, 1, 2, 3, 4, 5, 6};
        for (std::size_t n = 0; n < header.reals.size(); ++n) header.reals[n] = real_base + static_cast<float>(n);
        header.reals[0] = 45000.0f;   // START_TIME
        header.reals[1] = 46800.0f;   // END_TIME
        header.reals[2] = 26.5f;      // origin latitude
        header.reals[3] = -88.25f;    // origin longitude
        header.reals[4] = 1.7f;       // dx
        header.reals[5] = 2.3f;       // dy
        header.reals[6] = 0.6f;       // dz
        header.reals[7] = 3.1f;       // X0
        header.reals[8] = 2.9f;       // Y0
        header.reals[9] = 0.4f;       // Z0
        header.reals[20] = 45900.0f;  // ETIME1
        header.reals[21] = 45100.0f;  // STIME2
        groups_.resize(static_cast<std::size_t>(imax) * static_cast<std::size_t>(jmax) *
                       static_cast<std::size_t>(kmax));
        for (int k = 1; k <= kmax; ++k) {
            for (int j = 1; j <= jmax; ++j) {
                for (int i = 1; i <= imax; ++i) {
                    const auto fi = static_cast<float>(i), fj = static_cast<float>(j), fk = static_cast<float>(k);
                    at(i, j, k) = {fi + 0.1f * fj + 0.01f * fk, -(fj + 0.1f * fk + 0.01f * fi), 0.5f * fk - 0.1f * fi,
                                   static_cast<std::int16_t>(100 * k + 10 * j + i), 0.0f};
                }
            }
        }
    }

    Header header;

    int imax() const { return imax_; }
    int jmax() const { return jmax_; }
    int kmax() const { return kmax_; }

    RuvGroup& at(int i, int j, int k) { return groups_[index(i, j, k)]; }
    const RuvGroup& at(int i, int j, int k) const { return groups_[index(i, j, k)]; }

    // A point whose winds are missing (so its reflectivity is missing too).
    void set_missing(int i, int j, int k) { at(i, j, k).w = kMissing; }
    // Sets the raw reflectivity of a point, in tenths of dBZ.
    void set_dbz_tenths(int i, int j, int k, int tenths) { at(i, j, k).reflectivity = static_cast<std::int16_t>(tenths); }

    // The grids as volcast's reader fills them from an RUV group.
    bool present(int i, int j, int k) const {
        const RuvGroup& g = at(i, j, k);
        return g.u > kMissing && g.v > kMissing && g.w > kMissing;
    }
    float u(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).u : kMissing; }
    float v(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).v : kMissing; }
    float w(int i, int j, int k) const { return present(i, j, k) ? at(i, j, k).w : kMissing; }
    float dbz(int i, int j, int k) const {
        return present(i, j, k) ? static_cast<float>(at(i, j, k).reflectivity) * 0.1f : kMissing;
    }

    void write(const std::filesystem::path& path) const {
        RecordWriter out(path);
        out.write(encode_header(header));
        std::vector<RuvGroup> row(static_cast<std::size_t>(imax_));
        for (int k = 1; k <= kmax_; ++k) {
            for (int j = 1; j <= jmax_; ++j) {
                for (int i = 1; i <= imax_; ++i) row[static_cast<std::size_t>(i - 1)] = at(i, j, k);
                out.write(encode_ruv_row(row));
            }
        }
        out.close();
    }

private:
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(imax_) *
                   (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(jmax_) * static_cast<std::size_t>(k - 1));
    }
    int imax_, jmax_, kmax_;
    std::vector<RuvGroup> groups_;
};

using TestAnalysis = KnownAnalysis;

}  // namespace radar::testing
