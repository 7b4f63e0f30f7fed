file(REMOVE_RECURSE
  "CMakeFiles/files_tests.dir/atomic_file_test.cpp.o"
  "CMakeFiles/files_tests.dir/atomic_file_test.cpp.o.d"
  "CMakeFiles/files_tests.dir/list_file_test.cpp.o"
  "CMakeFiles/files_tests.dir/list_file_test.cpp.o.d"
  "files_tests"
  "files_tests.pdb"
  "files_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/files_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
