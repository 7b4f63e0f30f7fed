#include "volume/writenetcdf.h"

namespace radar {

std::vector<ProductError> writenetcdf(const VolumeRequest& r, int icalltest, const std::string& output_field,
                                      VolumeWorkspace& work, std::ostream& out) {
    VolumeResult volume;
    try {
        volume = write_volume_product(r, work, out);
    } catch (const ProductError& e) {
        return {e};
    }
    if (icalltest != 0) return {};
    const DisplayRequest display{r.header, r.fields.u, r.fields.v, r.fields.dbz, work.coordinates, volume,
                                 output_field, r.dir};
    return write_display_products(display, out);
}

}  // namespace radar
