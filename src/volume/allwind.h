#pragma once
// Storm-relative winds: wind speed, tangential wind (positive counter-
// clockwise about the origin) and radial wind (positive outward), in 4-byte
// arithmetic.  At the origin itself tangential and radial wind are undefined
// and stored as missing.
#include "grid/grid.h"

namespace radar {

// `allwind` ("all winds"): fills ws, tw and rw from u and v.
void allwind(float dx, float dy, float x0, float y0, int imax, int jmax, int kmax, const Grid3& u, const Grid3& v,
             Grid3& ws, Grid3& tw, Grid3& rw);

}  // namespace radar
