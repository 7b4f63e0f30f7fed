file(REMOVE_RECURSE
  "libbatch_test_archives.a"
)
