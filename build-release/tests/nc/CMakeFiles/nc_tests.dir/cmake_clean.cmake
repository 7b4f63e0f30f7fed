file(REMOVE_RECURSE
  "CMakeFiles/nc_tests.dir/nc_product_test.cpp.o"
  "CMakeFiles/nc_tests.dir/nc_product_test.cpp.o.d"
  "nc_tests"
  "nc_tests.pdb"
  "nc_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nc_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
