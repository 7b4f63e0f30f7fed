file(REMOVE_RECURSE
  "libscripts.a"
)
