file(REMOVE_RECURSE
  "libstormgen_lib.a"
)
