file(REMOVE_RECURSE
  "libgrid.a"
)
