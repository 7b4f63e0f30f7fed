file(REMOVE_RECURSE
  "CMakeFiles/text_tests.dir/diag_test.cpp.o"
  "CMakeFiles/text_tests.dir/diag_test.cpp.o.d"
  "CMakeFiles/text_tests.dir/fields_test.cpp.o"
  "CMakeFiles/text_tests.dir/fields_test.cpp.o.d"
  "CMakeFiles/text_tests.dir/fortran_format_test.cpp.o"
  "CMakeFiles/text_tests.dir/fortran_format_test.cpp.o.d"
  "CMakeFiles/text_tests.dir/list_directed_test.cpp.o"
  "CMakeFiles/text_tests.dir/list_directed_test.cpp.o.d"
  "text_tests"
  "text_tests.pdb"
  "text_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/text_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
