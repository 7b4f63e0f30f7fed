#!/usr/bin/env python3
"""A CF copy of a volume product read with xarray: the reflectivity at the
level nearest 3 km, and the azimuthal mean of the tangential wind about the
storm centre at the level nearest 2 km, drawn with matplotlib.

    volcast --cf                                   # or: cfcast 050828xyz1230_xy.nc
    python3 examples/cf_copy_with_xarray.py 050828xyz1230_xy_cf.nc storm.png

Prints the radius and speed of the largest ring mean (the radius of maximum
wind at that height) as "key = value" lines.
"""
import sys

import matplotlib

matplotlib.use("Agg")  # draws into a file, no display needed
import matplotlib.pyplot as plt
import numpy as np
import xarray as xr

copy, picture = sys.argv[1], sys.argv[2]

# Times are decoded and the gaps (the _FillValue) are NaN.
ds = xr.open_dataset(copy)
dbz = ds.REFLECTIVITY.isel(time=0).sel(level=3.0, method="nearest")
vt = ds.TANGENTIAL_WIND.isel(time=0).sel(level=2.0, method="nearest")

# Rings one grid spacing wide about the centre (x = y = 0): a ring's mean
# is the mean of its present values, NaN when it has none.
dx = float(abs(ds.x[1] - ds.x[0]))
xx, yy = np.meshgrid(ds.x.values, ds.y.values)  # (y, x), as the fields are
ring = np.rint(np.hypot(xx, yy) / dx).astype(int)
values = vt.values
present = ~np.isnan(values)
rings = np.arange(ring.max() + 1)
sums = np.bincount(ring[present], weights=values[present], minlength=rings.size)
counts = np.bincount(ring[present], minlength=rings.size)
with np.errstate(invalid="ignore", divide="ignore"):
    mean = np.where(counts > 0, sums / counts, np.nan)
radius = rings * dx
# Only whole rings: those inside the largest circle the grid holds.
whole = radius <= min(np.abs(ds.x.values).max(), np.abs(ds.y.values).max())
radius, mean = radius[whole], mean[whole]
peak = int(np.nanargmax(mean))

fig, (plan, profile) = plt.subplots(1, 2, figsize=(11, 4.5))
# Filled contours on the copy's 2-D latitude and longitude; gaps stay blank.
filled = plan.contourf(ds.LONGITUDE, ds.LATITUDE, dbz, levels=np.arange(0, 65, 5), cmap="turbo", extend="max")
fig.colorbar(filled, ax=plan, label="dBZ")
plan.set_title(f"reflectivity at {float(dbz.level):.1f} km")
plan.set_xlabel("longitude (degrees east)")
plan.set_ylabel("latitude (degrees north)")
profile.plot(radius, mean)
profile.axvline(radius[peak], linestyle=":", color="grey")
profile.set_title(f"azimuthal mean tangential wind at {float(vt.level):.1f} km")
profile.set_xlabel("radius (km)")
profile.set_ylabel(vt.attrs.get("units", ""))
fig.tight_layout()
fig.savefig(picture, dpi=80)

print("rmw_km = %.3f" % radius[peak])
print("vmax = %.3f" % mean[peak])
