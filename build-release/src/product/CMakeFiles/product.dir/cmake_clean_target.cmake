file(REMOVE_RECURSE
  "libproduct.a"
)
