#pragma once
// The intensity view of a season's vortex table (vortexcast's CSV lines of
// many analyses): Vmax and the radius of maximum wind of each storm against
// time, one colour a storm.
#include <cstdint>
#include <string>
#include <vector>

#include "quicklook/draw.h"
#include "quicklook/page.h"
#include "season/season.h"

namespace radar::quicklook {

// One storm's analyses with a time, in time order.
struct StormSeries {
    std::string storm;  // as the table names it ("unnamed" for none)
    Rgb colour;
    std::vector<season::VortexRow> rows;
};

struct IntensityData {
    std::string file;  // the table, as named
    std::vector<StormSeries> storms;  // in the order they first appear
    std::size_t analyses = 0;         // rows drawn
};

// The storms of `rows`; rows without a time, or with neither Vmax nor RMW,
// are left out.  Throws InputError naming `file` when none is left.
IntensityData intensity_data(const std::vector<season::VortexRow>& rows, const std::string& file);

struct IntensityLayout {
    int width = 0, height = 0;
    Box panels[2];  // Vmax, RMW
    std::int64_t t_lo = 0, t_hi = 0;
    double top[2] = {0, 0};  // each panel's top value (its bottom is 0)
    std::vector<std::int64_t> t_ticks;
    std::int64_t t_step = 0;
    std::vector<double> v_ticks[2];
    double key_y = 0;

    double x_of(std::int64_t t) const;
    double y_of(int panel, double value) const;
};

IntensityLayout intensity_layout(const IntensityData& data);

// The picture, ready to be drawn (`data` outlives it).
Sheet intensity_sheet(const IntensityData& data);

}  // namespace radar::quicklook
