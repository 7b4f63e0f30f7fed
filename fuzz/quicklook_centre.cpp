// quicklook's --centre value on any text, and the range rings drawn about
// the centre it gives on a small plan view.  A value is taken only as two
// finite numbers LAT,LON, the latitude within the poles and the longitude
// within 360 degrees either way; whatever it takes, the picture is drawn in
// bounded time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/errors.h"
#include "fuzz_support.h"
#include "quicklook/page.h"
#include "quicklook/plan_view.h"
#include "quicklook/quicklook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar::quicklook;
    const std::string value(radar::fuzzing::as_text(data, size));
    for (const bool joined : {false, true}) {
        Options o;
        std::string error;
        const std::vector<std::string> args =
            joined ? std::vector<std::string>{"--centre=" + value, "p.nc"} : std::vector<std::string>{"--centre", value, "p.nc"};
        if (parse_arguments(args, o, error) != Parsed::run) {
            FUZZ_CHECK(!error.empty());
            continue;
        }
        FUZZ_CHECK(o.centre.has_value());
        FUZZ_CHECK(std::isfinite(o.centre->lat) && std::isfinite(o.centre->lon) && std::fabs(o.centre->lat) < 90.0 &&
                   std::fabs(o.centre->lon) <= 360.0);
        if (joined) continue;
        // A 3 x 3 plan view of 1 degree about 25 N, 90 W, rings about the centre.
        PlanData plan;
        plan.grid.ni = plan.grid.nj = 3;
        plan.grid.row_lat = {24.0, 25.0, 26.0};
        plan.grid.lon = {-91, -90, -89, -91, -90, -89, -91, -90, -89};
        plan.shade.assign(9, 30.0f);
        plan.scale = reflectivity_scale();
        plan.what = "Maximum reflectivity";
        plan.where = "column maximum";
        ProductInfo info;
        info.file = "p.nc";
        PlanOptions po;
        po.centre = o.centre;
        po.centre_note = "as given";
        const auto path = radar::fuzzing::scratch_dir() / "p_maxdbz.svg";
        write_sheet(plan_sheet(plan, info, po), path, "p_maxdbz.svg");
    }
    return 0;
}
