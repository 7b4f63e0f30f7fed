
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/tests/batch/batchcast_run_test.cpp" "tests/batch/CMakeFiles/batchcast_e2e_tests.dir/batchcast_run_test.cpp.o" "gcc" "tests/batch/CMakeFiles/batchcast_e2e_tests.dir/batchcast_run_test.cpp.o.d"
  "/work/wt/batchcast/tests/batch/parallel_test.cpp" "tests/batch/CMakeFiles/batchcast_e2e_tests.dir/parallel_test.cpp.o" "gcc" "tests/batch/CMakeFiles/batchcast_e2e_tests.dir/parallel_test.cpp.o.d"
  "/work/wt/batchcast/tests/batch/slurm_test.cpp" "tests/batch/CMakeFiles/batchcast_e2e_tests.dir/slurm_test.cpp.o" "gcc" "tests/batch/CMakeFiles/batchcast_e2e_tests.dir/slurm_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/batchcast/build-release/src/batch/CMakeFiles/batch.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/tests/batch/CMakeFiles/batch_test_archives.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/scripts/CMakeFiles/scripts.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/display/CMakeFiles/display.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/product/CMakeFiles/product.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/nc/CMakeFiles/nc.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/tests/CMakeFiles/test_support.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/grid/CMakeFiles/grid.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/tools/stormgen/CMakeFiles/stormgen_lib.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/analysis/CMakeFiles/analysis.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/files/CMakeFiles/files.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/text/CMakeFiles/text.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
