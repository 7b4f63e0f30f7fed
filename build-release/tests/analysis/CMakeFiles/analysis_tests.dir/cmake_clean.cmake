file(REMOVE_RECURSE
  "CMakeFiles/analysis_tests.dir/header_test.cpp.o"
  "CMakeFiles/analysis_tests.dir/header_test.cpp.o.d"
  "CMakeFiles/analysis_tests.dir/reader_decode_test.cpp.o"
  "CMakeFiles/analysis_tests.dir/reader_decode_test.cpp.o.d"
  "CMakeFiles/analysis_tests.dir/reader_framing_test.cpp.o"
  "CMakeFiles/analysis_tests.dir/reader_framing_test.cpp.o.d"
  "analysis_tests"
  "analysis_tests.pdb"
  "analysis_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/analysis_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
