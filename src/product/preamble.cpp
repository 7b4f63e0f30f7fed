/*
 * Prints the opening diagnostic lines of a classic product and defines its four dimensions. The
 * sizes and library constants are printed before the file exists, while the create line needs the
 * open file for its id; both steps print the same format value, each under its own label.
 */
#include "product/preamble.h"

#include <netcdf.h>

#include "text/diag.h"

namespace radar {

void print_preamble(std::ostream& out, const Header& h, const Preamble& p) {
    diag(out, "IMAX,JMAX,KMAX = ", h.imax(), h.jmax(), h.kmax());
    diag(out, "NF90_FLOAT = ", NC_FLOAT);
    diag(out, "NF90_NOCLOBBER = ", NC_NOCLOBBER);
    diag(out, "NF90_NETCDF4 = ", NC_NETCDF4);
    diag(out, "NF90_CLASSIC_MODEL = ", NC_CLASSIC_MODEL);
    diag(out, p.format_label, p.format);
}

void print_created(std::ostream& out, const NcFile& nc, const Preamble& p) {
    diag(out, p.created_label, p.format);
    diag(out, "CREATE,ISTAT,NCID = ", kNcSucceeded, nc.ncid());
}

std::array<int, 4> define_dimensions(NcFile& nc, const std::array<Dimension, 4>& dims, std::ostream& out) {
    static constexpr const char* kLabels[4] = {"IDIM1,ISTAT = ", "IDIM2,ISTAT = ", "IDIM3,ISTAT = ", "IDIM4,ISTAT = "};
    std::array<int, 4> ids{};
    for (std::size_t n = 0; n < dims.size(); ++n) {
        nc.def_dim(dims[n].name, dims[n].length, ids[n]);
        // The status is the constant kNcSucceeded, not a value taken from def_dim.
        diag(out, kLabels[n], kNcSucceeded);
    }
    return ids;
}

}  // namespace radar
