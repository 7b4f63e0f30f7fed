# Sourced by the benchmark scripts, after they set $work.

# measure LABEL COMMAND...: runs COMMAND, its output discarded, and appends
# "seconds kilobytes" (wall time to the microsecond, peak RSS) to
# $work/LABEL.  What the programs before it left unflushed is flushed
# first, outside the time: a program that flushes its own files would
# otherwise wait for theirs too (the file system's journal commits write
# the data of every file it holds), and so pay for whichever unflushed
# program ran before it.  The time is taken around /usr/bin/time, whose
# own figure has a resolution of 10 ms, too coarse for a small run.
measure() {
  label=$1
  shift
  sync
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/last" "$@" >/dev/null
  end=$(date +%s%N)
  printf '%s %s\n' "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", (e - s) / 1e9 }')" "$(tail -1 "$work/last")" >> "$work/$label"
}

# median: the median of the numbers on standard input, one a line (the
# upper one of an even count).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
