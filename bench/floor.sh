#!/bin/sh
# Measures volcast against the netCDF floor.  On a generated WIND analysis of
# N x N x 37 points it runs, interleaved, ROUNDS times: volcast with both
# display products; the floor program flushing each file to disk before its
# rename and the directory after it, as volcast makes its products durable
# (the fair floor); the same floor without the flushes; and a plain I/O
# floor (dd of the same number of bytes in 1 MiB blocks).  Every program
# writes over its files of the round before, as a rerun does.  It prints
# the median wall times, the ratios and volcast's peak RSS.
#
#   bench/floor.sh [N] [ROUNDS]          one size (316 and 9 by default)
#   bench/floor.sh --sizes N1 N2 ...     a table row for each size (ROUNDS
#                                        rounds each, 5 by default): time and
#                                        memory against the grid
#
# WORK chooses where the files go (the filesystem is part of what is
# measured; by default a directory in build/).  The machine's other load is
# part of it too: on a shared machine take many rounds and say so.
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
  mkdir -p "$d/volcast" "$d/flushed" "$d/floor"
  "$bin/tools/stormgen/stormgen" -o "$d/volcast/050828xyz1230_xy.w" --imax "$1" --jmax "$1" --kmax 37 >/dev/null
  printf '050828xyz1230_xy.w\n' > "$d/volcast/infiles"
  printf '050828xyz1230_xy.nc\n' > "$d/volcast/outfiles"
}

# measure LABEL COMMAND... and median.
. "$root/bench/measure.sh"

# run_size N ROUNDS: prints "N volcast flushed floor dd rss_kB grid_MiB".
run_size() {
  n=$1
  rounds=$2
  prepare "$n"
  d="$work/$n"
  # The floor's files once, for the byte count of the dd floor.
  "$bin/bench/netcdf_floor" "$n" "$n" 37 "$d/floor"
  bytes=$(cat "$d"/floor/*.nc | wc -c)
  for label in volcast flushed floor dd; do : > "$work/$label.$n"; done
  r=0
  while [ "$r" -lt "$rounds" ]; do
    measure "volcast.$n" sh -c "cd '$d/volcast' && '$bin/apps/volcast'"
    measure "flushed.$n" "$bin/bench/netcdf_floor" --flushed "$n" "$n" 37 "$d/flushed"
    measure "floor.$n" "$bin/bench/netcdf_floor" "$n" "$n" 37 "$d/floor"
    measure "dd.$n" sh -c "dd if=/dev/zero of='$d/dd.out' bs=1M count=$(( (bytes + 1048575) / 1048576 )) status=none && rm -f '$d/dd.out'"
    r=$((r + 1))
  done
  v=$(cut -d' ' -f1 "$work/volcast.$n" | median)
  s=$(cut -d' ' -f1 "$work/flushed.$n" | median)
  f=$(cut -d' ' -f1 "$work/floor.$n" | median)
  o=$(cut -d' ' -f1 "$work/dd.$n" | median)
  rss=$(cut -d' ' -f2 "$work/volcast.$n" | sort -n | tail -1)
  grid_mib=$(awk -v n="$n" 'BEGIN { printf "%.2f", n * n * 37 * 4 / 1048576 }')
  rm -rf "$d"
  echo "$n $v $s $f $o $rss $grid_mib"
}

if [ "${1:-}" = "--sizes" ]; then
  shift
  rounds=${ROUNDS:-5}
  # What a run costs whatever its grid (starting, the libraries, the files'
  # creation and flushes): volcast over a 10 x 10 x 37 analysis.
  set -- 10 "$@"
  echo "N x N x 37 WIND analyses, medians of $rounds interleaved runs each; per point: the wall time over the points, and what it takes beyond a 10 x 10 run's"
  echo "| N | volcast (s) | flushed floor (s) | ratio | floor (s) | ratio | volcast ns/point | beyond a 10 x 10 run, ns/point | peak RSS (MiB) | beyond 4 grids (MiB) |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  fixed=""
  for n in "$@"; do
    set -- $(run_size "$n" "$rounds")
    if [ -z "$fixed" ]; then
      fixed=$2
      continue
    fi
    awk -v n="$1" -v v="$2" -v s="$3" -v f="$4" -v rss="$6" -v g="$7" -v z="$fixed" 'BEGIN {
      p = n * n * 37
      printf "| %d | %.3f | %.3f | %.2f | %.3f | %.2f | %.0f | %.0f | %.1f | %.1f |\n",
        n, v, s, v / s, f, v / f, v * 1e9 / p, (v - z) * 1e9 / p, rss / 1024, rss / 1024 - 4 * g }'
  done
  exit 0
fi

n=${1:-316}
rounds=${2:-9}
set -- $(run_size "$n" "$rounds")
awk -v n="$1" -v v="$2" -v s="$3" -v f="$4" -v o="$5" -v rss="$6" -v g="$7" -v r="$rounds" 'BEGIN {
  printf "%d x %d x 37 WIND analysis, volume and both display products, medians of %d interleaved runs\n", n, n, r
  printf "| program | wall time (s) | against the flushed floor |\n|---|---|---|\n"
  printf "| volcast | %.3f | %.2f |\n", v, v / s
  printf "| netCDF floor, each file flushed before its rename, the directory after | %.3f | 1.00 |\n", s
  printf "| netCDF floor without the flushes | %.3f | %.2f |\n", f, f / s
  printf "| dd, same bytes in 1 MiB blocks | %.3f | %.2f |\n", o, o / s
  printf "volcast/flushed floor = %.2f, volcast/floor = %.2f, volcast peak RSS = %.1f MiB = 4 grids + %.1f MiB (a grid = %.1f MiB)\n", v / s, v / f, rss / 1024, rss / 1024 - 4 * g, g
}'
