// The settings file parameters.txt on any text, through a real product
// write: its attributes go into a classic netCDF file held in memory, which
// is then completed (leaving define mode, closing) as the volume product is.
// A settings file that cannot be read ends its reading or, for a first-pass
// line that holds neither "firstpass" nor two reals, stops the run with an
// InputError; nothing else may escape.
#include <netcdf.h>

#include <cstddef>
#include <cstdint>

#include "files/errors.h"
#include "fuzz_support.h"
#include "nc/nc_file.h"
#include "volume/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    static fuzzing::NullStream out;
    const auto path = fuzzing::input_file(kSettingsFile, data, size);
    const auto dir = path.parent_path();
    FailureReport report("volcast", out, out);
    {
        // The volume product's mode (64-bit offsets), in memory only.
        NcFile nc(dir / "product.nc", NC_CLOBBER | NC_64BIT_OFFSET | NC_DISKLESS, "product.nc");
        try {
            write_settings_attributes(nc, dir, report, out);
        } catch (const InputError&) {
            return 0;
        }
        // Whatever the settings wrote, the library takes it.
        nc.enddef();
        nc.close();
    }
    settings_flight_date(dir);
    return 0;
}
