file(REMOVE_RECURSE
  "libanalysis.a"
)
