#!/bin/sh
# Measures volcast against the netCDF floor: on a generated WIND analysis of
# N x N x 37 points (316 by default) it runs, interleaved, ROUNDS times (7 by
# default): volcast with both display products, the floor program (the same
# files written through netCDF-C in the fastest legitimate way), the floor
# program flushing each file to disk before its rename as volcast does with
# its products (what durability costs on this disk) and a plain I/O floor
# (dd of the same number of bytes in 1 MiB blocks).  It prints the median
# wall times, the ratios and, as its last line, the ratios and volcast's
# peak RSS.
#
#   bench/floor.sh [N] [ROUNDS]          one size
#   bench/floor.sh --sizes N1 N2 ...     time and memory of each size (is it linear?)
#
# Set WORK to choose where the files go (the filesystem is part of what is
# measured; by default a directory in build/).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build -DRADARCAST_BENCH=ON >/dev/null
cmake --build build --target volcast stormgen netcdf_floor -j "${JOBS:-$(nproc)}" >/dev/null
bin="$root/build"
work=${WORK:-$root/build/floor-work}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# prepare N: an analysis with an 18-character name and volcast's lists.
prepare() {
  d="$work/$1"
  mkdir -p "$d/volcast" "$d/floor"
  "$bin/tools/stormgen/stormgen" -o "$d/volcast/050828xyz1230_xy.w" --imax "$1" --jmax "$1" --kmax 37 >/dev/null
  printf '050828xyz1230_xy.w\n' > "$d/volcast/infiles"
  printf '050828xyz1230_xy.nc\n' > "$d/volcast/outfiles"
}

# measure LABEL COMMAND...: appends "seconds kilobytes" to $work/LABEL.
measure() {
  label=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/last" "$@" >/dev/null
  cat "$work/last" >> "$work/$label"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_size() {
  n=$1
  rounds=$2
  prepare "$n"
  d="$work/$n"
  bytes=$(( $(stat -c %s "$d/volcast/050828xyz1230_xy.w") * 0 ))
  # The floor's files once, for the byte count of the dd floor.
  "$bin/bench/netcdf_floor" "$n" "$n" 37 "$d/floor"
  bytes=$(cat "$d"/floor/*.nc | wc -c)
  mkdir -p "$d/flushed"
  : > "$work/volcast.$n"; : > "$work/floor.$n"; : > "$work/flushed.$n"; : > "$work/dd.$n"
  r=0
  while [ "$r" -lt "$rounds" ]; do
    measure "volcast.$n" sh -c "cd '$d/volcast' && '$bin/apps/volcast'"
    measure "floor.$n" "$bin/bench/netcdf_floor" "$n" "$n" 37 "$d/floor"
    measure "flushed.$n" "$bin/bench/netcdf_floor" --flushed "$n" "$n" 37 "$d/flushed"
    measure "dd.$n" sh -c "dd if=/dev/zero of='$d/dd.out' bs=1M count=$(( (bytes + 1048575) / 1048576 )) status=none && rm -f '$d/dd.out'"
    r=$((r + 1))
  done
  v=$(cut -d' ' -f1 "$work/volcast.$n" | median)
  f=$(cut -d' ' -f1 "$work/floor.$n" | median)
  o=$(cut -d' ' -f1 "$work/dd.$n" | median)
  s=$(cut -d' ' -f1 "$work/flushed.$n" | median)
  rss=$(cut -d' ' -f2 "$work/volcast.$n" | sort -n | tail -1)
  grid_mib=$(awk -v n="$n" 'BEGIN { printf "%.1f", n * n * 37 * 4 / 1048576 }')
  echo "$n $v $f $o $rss $grid_mib $s"
}

if [ "${1:-}" = "--sizes" ]; then
  shift
  printf '%-6s %10s %10s %10s %10s %10s %10s %12s\n' N volcast_s floor_s ratio flushed_s ratio rss_MiB rss_grids
  for n in "$@"; do
    set -- $(run_size "$n" 3)
    awk -v n="$1" -v v="$2" -v f="$3" -v rss="$5" -v g="$6" -v s="$7" \
      'BEGIN { printf "%-6s %10.2f %10.2f %10.2f %10.2f %10.2f %10.1f %12.2f\n", n, v, f, v / f, s, v / s, rss / 1024, rss / 1024 / g }'
  done
  exit 0
fi

n=${1:-316}
rounds=${2:-7}
set -- $(run_size "$n" "$rounds")
awk -v n="$1" -v v="$2" -v f="$3" -v o="$4" -v rss="$5" -v g="$6" -v s="$7" -v r="$rounds" 'BEGIN {
  printf "%d x %d x 37 WIND analysis, volume and both display products, medians of %d interleaved runs\n", n, n, r
  printf "| program | wall time (s) | against the netCDF floor |\n|---|---|---|\n"
  printf "| volcast | %.2f | %.2f |\n| netCDF floor | %.2f | 1.00 |\n", v, v / f, f
  printf "| netCDF floor, each file flushed to disk before its rename | %.2f | %.2f |\n", s, s / f
  printf "| dd, same bytes in 1 MiB blocks | %.2f | %.2f |\n", o, o / f
  printf "volcast/floor = %.2f, volcast/flushed floor = %.2f, volcast peak RSS = %.1f MiB = 4 grids + %.1f MiB (a grid = %.1f MiB)\n", v / f, v / s, rss / 1024, rss / 1024 - 4 * g, g
}'
