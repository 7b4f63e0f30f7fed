file(REMOVE_RECURSE
  "libvolume.a"
)
