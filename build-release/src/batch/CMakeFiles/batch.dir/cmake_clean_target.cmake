file(REMOVE_RECURSE
  "libbatch.a"
)
