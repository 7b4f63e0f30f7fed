file(REMOVE_RECURSE
  "CMakeFiles/batch_tests.dir/batchcast_cli_test.cpp.o"
  "CMakeFiles/batch_tests.dir/batchcast_cli_test.cpp.o.d"
  "CMakeFiles/batch_tests.dir/gzip_io_test.cpp.o"
  "CMakeFiles/batch_tests.dir/gzip_io_test.cpp.o.d"
  "CMakeFiles/batch_tests.dir/job_products_test.cpp.o"
  "CMakeFiles/batch_tests.dir/job_products_test.cpp.o.d"
  "CMakeFiles/batch_tests.dir/slurm_script_test.cpp.o"
  "CMakeFiles/batch_tests.dir/slurm_script_test.cpp.o.d"
  "CMakeFiles/batch_tests.dir/summary_test.cpp.o"
  "CMakeFiles/batch_tests.dir/summary_test.cpp.o.d"
  "CMakeFiles/batch_tests.dir/tar_members_test.cpp.o"
  "CMakeFiles/batch_tests.dir/tar_members_test.cpp.o.d"
  "batch_tests"
  "batch_tests.pdb"
  "batch_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/batch_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
