#!/bin/bash
# batchcast benchmark: a season of N generated job archives converted by
# `batchcast run -j P` and by GNU parallel running tarscript's steps for
# each archive in a directory of its own (`parallel -j P`), for several P,
# interleaved over R rounds; prints the median wall times, each one's
# speed-up against its own one-worker time, batchcast's time as a share of
# parallel's, batchcast's per-archive steps, and how its gzip files compare
# with gzip -6's.
#
#   bench/batchcast_bench.sh PROGRAM_DIR STORMGEN [ARCHIVES] [ROUNDS] [WORKERS...]
#   e.g. bench/batchcast_bench.sh build/apps build/tools/stormgen/stormgen 24 3 1 2 4 8
#
# Both do the same conversions; batchcast also flushes every product to disk
# before naming it (tarscript's gzip does not), and leaves the analyses as
# they were (tarscript gunzips them in place and gzips them again).
set -euo pipefail
bin=$(cd "$1" && pwd); stormgen=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
n=${3:-24}; rounds=${4:-3}; shift $(( $# < 4 ? $# : 4 ))
workers=${*:-1 2 4 8}
command -v parallel >/dev/null || { echo "batchcast_bench: GNU parallel is needed (Debian package parallel)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/batchcast-bench-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME=$work/home  # parallel keeps its state there
mkdir -p "$HOME"
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
calc() { awk "BEGIN { print $1 }"; }
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One job as the analysis package leaves it: the archive and its analyses,
# gzipped, side by side in $work/season.
track() { awk -v az="$1" 'BEGIN{for(g=1;g<=9;g++)for(t=1;t<=400;t++)printf "%s%s",(g==1?az:g+0.01*t),(t%10==0?"\n":" ")}'; }
make_job() {
  local i=$1 dir=$work/season stage=$work/stage.$1
  local day=$(printf '%02d' $(( (i % 28) + 1 ))) hh=$(printf '%02d' $(( i % 24 ))) mm=$(printf '%02d' $(( i / 24 )))
  local base=0508${day}xyz${hh}${mm} archive=jobarchive_200508${day}_$(printf '%07d' "$i")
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

# tarscript, cut into its archives' blocks (each from its first "tar xvf",
# after the settings of its opening lines): what GNU parallel runs, each
# block in a directory of its own.
(cd "$work/season" && "$bin/tallywright" && sh listofinfiles && "$bin/jobwright" "$bin/" && rm -f infilelist)
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '/^export / && !b { head = head $0 "\n"; next }
     / jobfile_radar\.gz$/ { b++; printf "%s", head > (dir "/" b) }
     b { print > (dir "/" b) }' "$work/season/tarscript"
# A fresh directory per archive: the archive and its analyses, linked.
prepare_parallel() {
  local to=$1 b=0
  rm -rf "$to"; mkdir -p "$to"
  while read -r name; do
    b=$((b + 1))
    local base; base=$(tar xOf "$work/season/$name.tar" infiles | sed -n 2p | cut -c1-13)
    mkdir "$to/$b"
    ln "$work/season/$name.tar" "$work/season/$base"*.w.gz "$to/$b/"
    cp "$work/blocks/$b" "$to/$b/block"
  done < "$work/season/listanalysis.tars"
}

echo "archives: $n ($(du -sh "$work/season" | cut -f1) with their analyses), cores: $(nproc), rounds: $rounds (interleaved)"
declare -A t_batch t_par
for r in $(seq 1 "$rounds"); do
  for p in $workers; do
    rm -rf "$work/out.$p" "$work/scratch"; mkdir -p "$work/scratch"
    # What the run before left unflushed is flushed first, outside the
    # time: batchcast flushes its products, and would wait for it too.
    sync
    t0=$(now)
    "$bin/batchcast" run -j "$p" --out "$work/out.$p" --scratch "$work/scratch" \
        --list "$work/season/listanalysis.tars" > "$work/summary.$p" 2> "$work/batchcast.$p.err"
    t_batch[$p]="${t_batch[$p]:-} $(elapsed "$t0")"
    prepare_parallel "$work/par.$p"
    sync
    t0=$(now)
    (cd "$work/par.$p" && ls | parallel --will-cite -j "$p" 'cd {} && sh block > block.log 2>&1')
    t_par[$p]="${t_par[$p]:-} $(elapsed "$t0")"
  done
done

first=$(echo $workers | cut -d' ' -f1)
b1=$(echo ${t_batch[$first]} | median); p1=$(echo ${t_par[$first]} | median)
echo
echo "| P | batchcast run -j P | speed-up | x P | GNU parallel (tarscript steps) | speed-up | x P | batchcast / parallel |"
echo "|---|---|---|---|---|---|---|---|"
for p in $workers; do
  b=$(echo ${t_batch[$p]} | median); q=$(echo ${t_par[$p]} | median)
  printf '| %s | %.1f s | %.2f | %.2f | %.1f s | %.2f | %.2f | %.2f |\n' "$p" "$b" "$(calc "$b1 / $b")" \
    "$(calc "$b1 / $b / $p")" "$q" "$(calc "$p1 / $q")" "$(calc "$p1 / $q / $p")" "$(calc "$b / $q")"
done
echo "(medians of $rounds interleaved rounds; each speed-up against its own -j $first time)"

# Products equal after gunzip (the last batchcast run against parallel's).
last=$(echo $workers | awk '{ print $NF }')
differ=0; total=0
for f in "$work"/par."$last"/*/*.nc.gz; do
  total=$((total + 1))
  cmp -s <(gunzip -c "$f") <(gunzip -c "$work/out.$last/$(basename "$f")") || { differ=$((differ + 1)); echo "differs: $f"; }
done
echo "products: $total, differing from tarscript's after gunzip: $differ"

# Per-archive steps, from the logs of each batchcast run (mean over the archives).
for p in "$first" "$last"; do
  awk '/^batchcast: (members extracted|analyses found and unpacked|conversions|products gzipped and stored) in / {
         step = $0; sub(/^batchcast: /, "", step); sub(/ in [0-9.e+-]+ s$/, "", step)
         t = $(NF - 1); sum[step] += t; if (step == "conversions") conv += t }
       /^batchcast: ok: / { whole += $(NF - 1); archives++ }
       END { for (s in sum) printf "  %-30s %7.3f s\n", s, sum[s] / archives
             printf "  %-30s %7.3f s\n", "whole archive", whole / archives }' \
      "$work/out.$p"/batchcast-logs/*.log | { echo "per archive, batchcast -j $p:"; cat; }
done

# Compressed sizes: batchcast's (libdeflate level 6, 1 MiB members) against
# gzip -6 on the same products.
same=0; total=0
for f in "$work"/par."$last"/*/*.nc.gz; do
  total=$((total + 1))
  ours=$(stat -c %s "$work/out.$last/$(basename "$f")"); theirs=$(stat -c %s "$f")
  echo "$ours $theirs"
  skip=$(( 10 + $(basename "$f" .gz | wc -c) + 1 ))
  cmp -s <(tail -c +"$skip" "$f") <(tail -c +"$skip" "$work/out.$last/$(basename "$f")") && same=$((same + 1))
done > "$work/sizes"
awk -v same="$same" '{ d = 100 * ($1 - $2) / $2; if (NR == 1 || d < lo) lo = d; if (NR == 1 || d > hi) hi = d
                       o += $1; t += $2 }
     END { printf "compressed: %d products, batchcast %d bytes, gzip -6 %d bytes (%+.2f %%), each from %+.2f %% to %+.2f %%; byte-identical: %d\n",
                  NR, o, t, 100 * (o - t) / t, lo, hi, same }' "$work/sizes"
