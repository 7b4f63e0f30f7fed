file(REMOVE_RECURSE
  "CMakeFiles/stormgen_tests.dir/storm_test.cpp.o"
  "CMakeFiles/stormgen_tests.dir/storm_test.cpp.o.d"
  "stormgen_tests"
  "stormgen_tests.pdb"
  "stormgen_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/stormgen_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
