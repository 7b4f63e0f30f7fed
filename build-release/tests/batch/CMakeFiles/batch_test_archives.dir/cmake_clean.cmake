file(REMOVE_RECURSE
  "CMakeFiles/batch_test_archives.dir/job_archives.cpp.o"
  "CMakeFiles/batch_test_archives.dir/job_archives.cpp.o.d"
  "libbatch_test_archives.a"
  "libbatch_test_archives.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/batch_test_archives.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
