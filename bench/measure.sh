# Sourced by the benchmark scripts, after they set $work.

# measure LABEL COMMAND...: runs COMMAND, its output discarded, and appends
# "seconds kilobytes" (wall time, peak RSS) to $work/LABEL.
measure() {
  label=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/last" "$@" >/dev/null
  cat "$work/last" >> "$work/$label"
}

# median: the median of the numbers on standard input, one a line (the
# upper one of an even count).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
