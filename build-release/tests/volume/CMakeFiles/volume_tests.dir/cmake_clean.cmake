file(REMOVE_RECURSE
  "CMakeFiles/volume_tests.dir/allwind_test.cpp.o"
  "CMakeFiles/volume_tests.dir/allwind_test.cpp.o.d"
  "CMakeFiles/volume_tests.dir/composite_test.cpp.o"
  "CMakeFiles/volume_tests.dir/composite_test.cpp.o.d"
  "CMakeFiles/volume_tests.dir/settings_test.cpp.o"
  "CMakeFiles/volume_tests.dir/settings_test.cpp.o.d"
  "CMakeFiles/volume_tests.dir/volcast_run_test.cpp.o"
  "CMakeFiles/volume_tests.dir/volcast_run_test.cpp.o.d"
  "CMakeFiles/volume_tests.dir/volume_product_test.cpp.o"
  "CMakeFiles/volume_tests.dir/volume_product_test.cpp.o.d"
  "volume_tests"
  "volume_tests.pdb"
  "volume_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/volume_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
