file(REMOVE_RECURSE
  "CMakeFiles/scripts_tests.dir/jobwright_test.cpp.o"
  "CMakeFiles/scripts_tests.dir/jobwright_test.cpp.o.d"
  "CMakeFiles/scripts_tests.dir/script_words_test.cpp.o"
  "CMakeFiles/scripts_tests.dir/script_words_test.cpp.o.d"
  "CMakeFiles/scripts_tests.dir/tallywright_test.cpp.o"
  "CMakeFiles/scripts_tests.dir/tallywright_test.cpp.o.d"
  "scripts_tests"
  "scripts_tests.pdb"
  "scripts_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/scripts_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
