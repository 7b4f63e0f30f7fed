// A rough field for the CF copies' benchmark: a WIND analysis of N x N x K
// points (stormgen's header for that grid) whose every value is drawn at
// random, so that deflate finds little to take out, as on a noisy analysis.
//   cfcast_rough FILE N [K]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "stormgen/analysis_writer.h"
#include "stormgen/storm.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cfcast_rough FILE N [K]\n");
        return 2;
    }
    radar::StormSettings s;
    s.imax = s.jmax = std::atoi(argv[2]);
    s.kmax = argc > 3 ? std::atoi(argv[3]) : 37;
    if (s.imax < 1 || s.kmax < 1) {
        std::fprintf(stderr, "cfcast_rough: N and K must be at least 1\n");
        return 2;
    }
    const radar::Header h = radar::storm_header(s);
    std::mt19937 random(20050828);
    std::uniform_int_distribution<int> direction(0, 3599), speed(0, 700), vertical(-1500, 1500), dbz(-100, 650);
    radar::RecordWriter out(argv[1]);
    out.write(radar::encode_header(h));
    std::vector<radar::WindGroup> row(static_cast<std::size_t>(s.imax));
    for (int k = 0; k < s.kmax; ++k) {
        for (int j = 0; j < s.jmax; ++j) {
            for (auto& g : row) {
                g = {static_cast<std::int16_t>(direction(random)), static_cast<std::int16_t>(speed(random)),
                     static_cast<std::int16_t>(vertical(random)), static_cast<std::int16_t>(dbz(random)), 0};
            }
            out.write(radar::encode_wind_row(row));
        }
    }
    out.close();
    return 0;
}
