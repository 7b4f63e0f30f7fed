# Sourced by the benchmark scripts, after they set $work.

# measure LABEL COMMAND...: runs COMMAND, its output discarded, and appends
# "seconds kilobytes" (wall time, peak RSS) to $work/LABEL.  What the
# programs before it left unflushed is flushed first, outside the time: a
# program that flushes its own files would otherwise wait for theirs too
# (the file system's journal commits write the data of every file it holds),
# and so pay for whichever unflushed program ran before it.
measure() {
  label=$1
  shift
  sync
  /usr/bin/time -f '%e %M' -o "$work/last" "$@" >/dev/null
  cat "$work/last" >> "$work/$label"
}

# median: the median of the numbers on standard input, one a line (the
# upper one of an even count).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
