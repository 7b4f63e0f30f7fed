file(REMOVE_RECURSE
  "CMakeFiles/batchcast_e2e_tests.dir/batchcast_run_test.cpp.o"
  "CMakeFiles/batchcast_e2e_tests.dir/batchcast_run_test.cpp.o.d"
  "CMakeFiles/batchcast_e2e_tests.dir/parallel_test.cpp.o"
  "CMakeFiles/batchcast_e2e_tests.dir/parallel_test.cpp.o.d"
  "CMakeFiles/batchcast_e2e_tests.dir/slurm_test.cpp.o"
  "CMakeFiles/batchcast_e2e_tests.dir/slurm_test.cpp.o.d"
  "batchcast_e2e_tests"
  "batchcast_e2e_tests.pdb"
  "batchcast_e2e_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/batchcast_e2e_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
