#!/bin/sh
# Measures the CF copies, interleaved, ROUNDS times (7 by default) on two
# N x N x 37 WIND analyses (316 by default): a stormgen storm and a rough
# field whose every value is random (bench/cfcast_rough.cpp, what deflate
# can do least with).  Per field and round:
#   cfcast of the volume product, deflate 1, and nccopy -d1 -s with the same
#     chunk shape (one level plane) on the same product;
#   volcast, and volcast --cf (the volume product, both display products and
#     the three copies);
#   dd writing files of the three copies' sizes, each flushed and renamed
#     over the one of the round before (what making those bytes durable
#     costs on this disk, whatever writes them: the least a run with --cf
#     adds to one without, were nothing of it overlapped).
# It prints the median wall times, the ratios and cfcast's peak RSS against
# two grids + 32 MiB.
#
#   bench/cfcast_bench.sh [N] [ROUNDS]
#
# Set WORK to choose where the files go (the filesystem is part of what is
# measured; by default a directory in build/).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
n=${1:-316}
rounds=${2:-7}
cmake -S . -B build -DRADARCAST_BENCH=ON >/dev/null
cmake --build build --target cfcast volcast stormgen cfcast_rough -j "${JOBS:-$(nproc)}" >/dev/null
bin="$root/build"
work=${WORK:-$root/build/cfcast-work}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
command -v nccopy >/dev/null || { echo "cfcast_bench.sh: nccopy not found (Debian package netcdf-bin)" >&2; exit 2; }

# prepare FIELD: the analysis with an 18-character name, in one directory
# for volcast and one for volcast --cf, and its volume product.
prepare() {
  for d in "$work/$1/plain" "$work/$1/cf"; do
    mkdir -p "$d"
    if [ "$1" = storm ]; then
      "$bin/tools/stormgen/stormgen" -o "$d/050828xyz1230_xy.w" --imax "$n" --jmax "$n" --kmax 37 >/dev/null
    else
      "$bin/bench/cfcast_rough" "$d/050828xyz1230_xy.w" "$n" 37
    fi
    printf '050828xyz1230_xy.w\n' > "$d/infiles"
    printf '050828xyz1230_xy.nc\n' > "$d/outfiles"
  done
  (cd "$work/$1/plain" && "$bin/apps/volcast" >/dev/null)
  cp "$work/$1/plain/050828xyz1230_xy.nc" "$work/$1/vol.nc"
  # The copies' sizes, in MiB rounded up, for the dd floor.
  (cd "$work/$1/cf" && "$bin/apps/volcast" --cf >/dev/null)
  mkdir -p "$work/$1/dd"
  for copy in "$work/$1/cf"/*_cf.nc; do
    echo $(( ($(stat -c %s "$copy") + 1048575) / 1048576 ))
  done > "$work/$1/copy-sizes"
}

# $work/dd_copies DIR: files of the copies' sizes (DIR/copy-sizes), each
# flushed and renamed over the one before.
cat > "$work/dd_copies" <<'EOS'
n=0
while read -r mib; do
  dd if=/dev/zero of="$1/dd/.new" bs=1M count="$mib" conv=fsync status=none
  mv "$1/dd/.new" "$1/dd/copy$n"
  n=$((n + 1))
done < "$1/copy-sizes"
EOS

# measure LABEL COMMAND... and median.
. "$root/bench/measure.sh"

for field in storm rough; do
  prepare "$field"
  for label in cfcast nccopy volcast volcast_cf ddcopies; do : > "$work/$label.$field"; done
done
r=0
while [ "$r" -lt "$rounds" ]; do
  for field in storm rough; do
    d="$work/$field"
    measure "cfcast.$field" "$bin/apps/cfcast" -o "$d/copy.nc" "$d/vol.nc"
    measure "nccopy.$field" nccopy -k nc7 -d1 -s -c "time/1,level/1,y/$n,x/$n" "$d/vol.nc" "$d/nccopy.nc"
    measure "volcast.$field" sh -c "cd '$d/plain' && '$bin/apps/volcast'"
    measure "volcast_cf.$field" sh -c "cd '$d/cf' && '$bin/apps/volcast' --cf"
    measure "ddcopies.$field" sh "$work/dd_copies" "$d"
  done
  r=$((r + 1))
done

grid_mib=$(awk -v n="$n" 'BEGIN { printf "%.2f", n * n * 37 * 4 / 1048576 }')
printf '%d x %d x 37 WIND analyses, medians of %d interleaved rounds (a grid = %s MiB)\n' "$n" "$n" "$rounds" "$grid_mib"
printf '| field | cfcast (s) | nccopy -d1 -s (s) | cfcast / nccopy | cfcast peak RSS (MiB) | in 2 grids + 32 MiB | copy (MB) | volcast (s) | volcast --cf (s) | --cf / without | the copies by dd (s) | volcast + dd / volcast |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|---|\n'
for field in storm rough; do
  c=$(cut -d' ' -f1 "$work/cfcast.$field" | median)
  k=$(cut -d' ' -f1 "$work/nccopy.$field" | median)
  v=$(cut -d' ' -f1 "$work/volcast.$field" | median)
  f=$(cut -d' ' -f1 "$work/volcast_cf.$field" | median)
  dd=$(cut -d' ' -f1 "$work/ddcopies.$field" | median)
  rss=$(cut -d' ' -f2 "$work/cfcast.$field" | sort -n | tail -1)
  size=$(stat -c %s "$work/$field/copy.nc")
  awk -v field="$field" -v c="$c" -v k="$k" -v v="$v" -v f="$f" -v rss="$rss" -v g="$grid_mib" -v size="$size" -v dd="$dd" 'BEGIN {
    printf "| %s | %.2f | %.2f | %.2f | %.1f | %.2f | %.1f | %.3f | %.3f | %.2f | %.3f | %.2f |\n", field, c, k, c / k,
      rss / 1024, rss / 1024 / (2 * g + 32), size / 1e6, v, f, f / v, dd, (v + dd) / v
  }'
done
