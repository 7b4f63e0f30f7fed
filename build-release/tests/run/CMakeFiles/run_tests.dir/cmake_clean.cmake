file(REMOVE_RECURSE
  "CMakeFiles/run_tests.dir/listing_test.cpp.o"
  "CMakeFiles/run_tests.dir/listing_test.cpp.o.d"
  "run_tests"
  "run_tests.pdb"
  "run_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/run_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
