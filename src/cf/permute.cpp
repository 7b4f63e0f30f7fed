/*
 * Reorders float fields in memory. permute() matches dimensions by name, works out how far one
 * step along each target dimension moves in the source, then fills the target from front to back.
 * x_rows_to_levels() handles one fixed case, rows with the level fastest going into a field with x
 * fastest, and spreads it over threads. Both check the sizes before writing and throw
 * std::invalid_argument on a mismatch.
 */
#include "cf/permute.h"

#include <algorithm>
#include <stdexcept>

#include "parallel/parallel.h"

namespace radar {

namespace {

// Gives 1 for no dimensions (a single value) and 0 when a length is 0.
std::size_t count(const std::vector<NamedLength>& dims) {
    std::size_t n = 1;
    for (const auto& d : dims) n *= d.length;
    return n;
}

const NamedLength* find(const std::vector<NamedLength>& dims, const std::string& name) {
    for (const auto& d : dims) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

std::string list(const std::vector<NamedLength>& dims) {
    std::string s = "(";
    for (const auto& d : dims) s += (s.size() > 1 ? ", " : "") + d.name + " " + std::to_string(d.length);
    return s + ")";
}

}  // namespace

void permute(std::span<const float> values, const std::vector<NamedLength>& from, std::span<float> out,
             const std::vector<NamedLength>& to) {
    const auto mismatch = [&](const std::string& what) {
        throw std::invalid_argument("cannot reorder " + list(from) + " into " + list(to) + ": " + what);
    };
    if (values.size() != count(from)) mismatch(std::to_string(values.size()) + " values");
    if (out.size() != count(to)) mismatch("room for " + std::to_string(out.size()) + " values");
    for (const auto& d : from) {
        const NamedLength* t = find(to, d.name);
        // A dimension missing from the other side is allowed at length 1, where it moves nothing:
        // (y 2, x 3) may become (time 1, y 2, x 3).
        if (t == nullptr ? d.length != 1 : t->length != d.length) mismatch("dimension " + d.name);
    }

    // The step in `values` of one step along each dimension of `to`; 0 for
    // a dimension `from` does not have (its length is 1).
    const std::size_t rank = to.size();
    std::vector<std::size_t> step(rank, 0);
    for (std::size_t n = 0; n < rank; ++n) {
        if (find(from, to[n].name) == nullptr) {
            if (to[n].length != 1) mismatch("dimension " + to[n].name);
            continue;
        }
        std::size_t s = 1;
        // Multiplies the lengths of the source dimensions after the named one. From (z 2, y 3, x
        // 4) the steps are 1 for x, 4 for y and 12 for z.
        for (std::size_t m = from.size(); m-- > 0 && from[m].name != to[n].name;) s *= from[m].length;
        step[n] = s;
    }
    if (out.empty()) return;
    // Needs its own case, because to[rank - 1] below would not exist.
    if (rank == 0) {
        out[0] = values[0];
        return;
    }

    // Walk `out` in order, the fastest dimension in the inner loop, carrying
    // the position in `values` along.
    const std::size_t inner = to[rank - 1].length;
    const std::size_t inner_step = step[rank - 1];
    std::vector<std::size_t> index(rank, 0);
    std::size_t source = 0;
    for (std::size_t target = 0; target < out.size(); target += inner) {
        const float* in = values.data() + source;
        float* row = out.data() + target;
        for (std::size_t n = 0; n < inner; ++n) row[n] = in[n * inner_step];
        // Advance the outer dimensions like an odometer.
        for (std::size_t d = rank - 1; d-- > 0;) {
            // A dimension that reaches its end takes back its whole travel before the next slower
            // one moves. From (z 2, y 3, x 4) to (x, y, z), `source` runs 0, 4, 8, then 12 - 12 +
            // 1 = 1.
            source += step[d];
            if (++index[d] < to[d].length) break;
            source -= step[d] * to[d].length;
            index[d] = 0;
        }
    }
}

void x_rows_to_levels(std::span<const float> rows, std::size_t x0, std::size_t nb, std::size_t nx, std::size_t ny,
                      std::size_t nk, std::span<float> out) {
    if (rows.size() != nb * ny * nk || out.size() != nx * ny * nk || x0 + nb > nx) {
        throw std::invalid_argument("x-rows " + std::to_string(x0) + " + " + std::to_string(nb) + " do not fit a field of " +
                                    std::to_string(nx) + " x " + std::to_string(ny) + " x " + std::to_string(nk));
    }
    // Sixteen rows at a time: each level's sixteen values fill one cache
    // line of `out`, while the sixteen rows' values stay in the cache.
    constexpr std::size_t kRows = 16;
    const float* in = rows.data();
    float* field = out.data();
    // Threads share out y, and different j never write the same element. Columns outside x0 to x0
    // + nb - 1 keep their values, so several calls can fill one field.
    parallel_for(ny, 1, [=](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) {
            for (std::size_t r0 = 0; r0 < nb; r0 += kRows) {
                const std::size_t r1 = std::min(nb, r0 + kRows);
                for (std::size_t k = 0; k < nk; ++k) {
                    // With nx 10, ny 4, nk 5 and x0 3, row 0 at j 1 and k 2 goes from in[7] to
                    // field[93].
                    float* o = field + (k * ny + j) * nx + x0;
                    for (std::size_t r = r0; r < r1; ++r) o[r] = in[(r * ny + j) * nk + k];
                }
            }
        }
    });
}

}  // namespace radar
