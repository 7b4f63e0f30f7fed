#!/bin/bash
# batchcast benchmark: N generated job archives converted by a serial
# tarscript run and by `batchcast run -j P` for several P; prints the wall
# times, the speed-up against one worker, the per-archive overhead beside the
# conversions (from the per-archive logs) and how zlib's level 6 compares
# with gzip -6 on the same products.
#
#   bench/batchcast_bench.sh PROGRAM_DIR STORMGEN [ARCHIVES] [WORKERS...]
#   e.g. bench/batchcast_bench.sh build/apps build/tools/stormgen/stormgen 16 1 2 4 8
set -euo pipefail
bin=$(cd "$1" && pwd); stormgen=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
n=${3:-16}; shift $(( $# < 3 ? $# : 3 ))
workers=${*:-1 2 4 8}
work=$(mktemp -d "${TMPDIR:-/tmp}/batchcast-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
calc() { awk "BEGIN { print $1 }"; }

# One job as the analysis package leaves it: the archive and its analyses,
# gzipped, side by side in $work/season.
track() { awk -v az="$1" 'BEGIN{for(g=1;g<=9;g++)for(t=1;t<=400;t++)printf "%s%s",(g==1?az:g+0.01*t),(t%10==0?"\n":" ")}'; }
make_job() {
  local i=$1 dir=$work/season stage=$work/stage.$1
  local day=$(printf '%02d' $(( (i % 28) + 1 ))) hh=$(printf '%02d' $(( i % 24 )))
  local base=0508${day}xyz${hh}30 archive=jobarchive_200508${day}_$(printf '%07d' "$i")
  mkdir -p "$stage"
  printf '%s\n%s\n' "${base}_xy.w" "${base}_xy_rel.w" > "$stage/infiles"
  printf '%s\n%s\n' "${base}_xy.nc" "${base}_xy_rel.nc" > "$stage/outfiles"
  printf '%s\n%s\n' "${base}_prof_inbound.w" "${base}_prof_outbnd.w" > "$stage/infiles_profile"
  printf '%s\n%s\n' "${base}_in.nc" "${base}_out.nc" > "$stage/outfiles_profile"
  track 45 > "$stage/aziradin"; track 225 > "$stage/aziradout"
  printf '2005 8 %s\nKATRINA\n' "$day" > "$stage/parameters.txt"
  printf 'FLIGHT:      0508%sI1\n\n\n\n\nSTART TIME:    123000\n\n\n\nEND TIME:    130000\n\n\n\n\n\nACCEPTABLE:              01\n' "$day" > "$stage/summary"
  for j in jobfile_radar jobfile_radar_profile_in jobfile_radar_profile_out; do echo "job settings" > "$stage/$j"; done
  (cd "$stage" && gzip -f jobfile_radar* aziradin aziradout &&
   tar cf "$dir/$archive.tar" jobfile_radar.gz jobfile_radar_profile_in.gz jobfile_radar_profile_out.gz \
       infiles outfiles infiles_profile outfiles_profile aziradin.gz aziradout.gz parameters.txt summary)
  "$stormgen" -o "$dir/${base}_xy.w" --imax 200 --jmax 200 --kmax 37 --seed $((4 * i + 1))
  "$stormgen" -o "$dir/${base}_xy_rel.w" --imax 100 --jmax 100 --kmax 20 --seed $((4 * i + 2))
  "$stormgen" -o "$dir/${base}_prof_inbound.w" --imax 300 --jmax 2 --kmax 40 --seed $((4 * i + 3))
  "$stormgen" -o "$dir/${base}_prof_outbnd.w" --imax 300 --jmax 2 --kmax 40 --seed $((4 * i + 4))
  gzip -f "$dir/${base}"_*.w
  rm -rf "$stage"
  echo "$archive" >> "$dir/listanalysis.tars"
}
mkdir -p "$work/season"
for i in $(seq 1 "$n"); do make_job "$i"; done
echo "archives: $n ($(du -sh "$work/season" | cut -f1) with their analyses), cores: $(nproc)"

# Serial tarscript, in a copy of the season.
cp -r "$work/season" "$work/tarscript"
(cd "$work/tarscript" && "$bin/tallywright" && sh listofinfiles && "$bin/jobwright" "$bin/")
t0=$(now); (cd "$work/tarscript" && sh tarscript > tarscript.log 2>&1); t_tar=$(elapsed "$t0")
printf 'tarscript (serial)         %8.2f s  %6.3f s/archive\n' "$t_tar" "$(calc "$t_tar / $n")"

t_one=""
for p in $workers; do
  out=$work/out.$p
  t0=$(now)
  "$bin/batchcast" run -j "$p" --out "$out" --list "$work/season/listanalysis.tars" > "$work/summary.$p"
  t=$(elapsed "$t0")
  [ -z "$t_one" ] && t_one=$t
  s=$(calc "$t_one / $t")
  printf 'batchcast run -j %-3s      %8.2f s  speed-up %5.2f  (%.2f x P)\n' "$p" "$t" "$s" "$(calc "$s / $p")"
done

# The fastest zlib level, for comparison (the products are the same after gunzip).
t0=$(now)
"$bin/batchcast" run -j "$(echo $workers | cut -d' ' -f1)" --gzip-level 1 --out "$work/out.level1" \
    --list "$work/season/listanalysis.tars" > /dev/null
printf 'batchcast run -j %-3s --gzip-level 1  %8.2f s, %d compressed bytes\n' "$(echo $workers | cut -d' ' -f1)" \
  "$(elapsed "$t0")" "$(cat "$work"/out.level1/*.nc.gz | wc -c)"

# Products equal after gunzip (last run against tarscript's).
differ=0
for f in "$work"/tarscript/*.nc.gz; do
  cmp -s <(gunzip -c "$f") <(gunzip -c "$out/$(basename "$f")") || { differ=$((differ + 1)); echo "differs: $f"; }
done
echo "products: $(ls "$work"/tarscript/*.nc.gz | wc -l), differing after gunzip: $differ"

# Per-archive steps, from the logs of the first run (mean over the archives).
first=$(echo $workers | cut -d' ' -f1)
awk '/^batchcast: (members extracted|analyses found and unpacked|conversions|products gzipped and stored) in / {
       step = $0; sub(/^batchcast: /, "", step); sub(/ in [0-9.e+-]+ s$/, "", step)
       t = $(NF - 1); sum[step] += t; total += t; if (step == "conversions") conv += t }
     /^batchcast: ok: / { whole += $(NF - 1); archives++ }
     END { for (s in sum) printf "  %-30s %7.3f s\n", s, sum[s] / archives
           printf "  %-30s %7.3f s\n", "whole archive", whole / archives
           printf "  overhead beside the conversions: %.3f s per archive (%.0f %% of the archive)\n",
                  (whole - conv) / archives, 100 * (whole - conv) / whole }' \
    "$work/out.$first"/batchcast-logs/*.log | { echo "per archive, -j $first:"; cat; }

# zlib level 6 against gzip -6 on one archive's products.
mkdir -p "$work/plain"
for f in "$out"/*.nc.gz; do gunzip -c "$f" > "$work/plain/$(basename "$f" .gz)"; done
t0=$(now); for f in "$work"/plain/*.nc; do gzip -6 -c "$f" > "$f.gz"; done; t_gzip=$(elapsed "$t0")
ours=$(cat "$out"/*.nc.gz | wc -c); theirs=$(cat "$work"/plain/*.nc.gz | wc -c)
same=0; total=0
for f in "$work"/plain/*.nc.gz; do
  total=$((total + 1))
  # Deflate data only: skip the header (10 bytes, the name and its NUL),
  # which holds each file's time.
  skip=$(( 10 + $(basename "$f" .gz | wc -c) + 1 ))
  cmp -s <(tail -c +"$skip" "$f") <(tail -c +"$skip" "$out/$(basename "$f")") && same=$((same + 1))
done
printf 'gzip -6 on all %d products: %.2f s; compressed bytes: zlib level 6 %d, gzip -6 %d (%+.2f %%); identical streams: %d of %d\n' \
  "$total" "$t_gzip" "$ours" "$theirs" "$(calc "100 * ($ours - $theirs) / $theirs")" "$same" "$total"
