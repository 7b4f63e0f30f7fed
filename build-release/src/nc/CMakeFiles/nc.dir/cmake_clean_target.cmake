file(REMOVE_RECURSE
  "libnc.a"
)
