/*
 * Converts between degrees and kilometres about an origin on a flat local scale, both ways using
 * the cosine of the point's own latitude.
 */
#include "readback/earth.h"

#include <cmath>

namespace radar::readback {

namespace {

double cos_deg(double deg) { return std::cos(deg * 3.14159265358979323846 / 180.0); }

}  // namespace

LatLon offset_km(LatLon origin, double east_km, double north_km) {
    LatLon p;
    p.lat = origin.lat + north_km / kKmPerDegree;
    // Needs p.lat already set, so km_from undoes it.
    p.lon = origin.lon + east_km / (kKmPerDegree * cos_deg(p.lat));
    return p;
}

void km_from(LatLon origin, LatLon p, double& east_km, double& north_km) {
    north_km = (p.lat - origin.lat) * kKmPerDegree;
    east_km = (p.lon - origin.lon) * kKmPerDegree * cos_deg(p.lat);
}

}  // namespace radar::readback
