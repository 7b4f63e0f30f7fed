file(REMOVE_RECURSE
  "libdisplay.a"
)
