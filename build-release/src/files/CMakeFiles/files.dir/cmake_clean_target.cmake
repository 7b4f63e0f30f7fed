file(REMOVE_RECURSE
  "libfiles.a"
)
