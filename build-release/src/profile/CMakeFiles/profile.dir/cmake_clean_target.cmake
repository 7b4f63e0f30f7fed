file(REMOVE_RECURSE
  "libprofile.a"
)
