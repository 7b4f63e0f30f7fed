
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/src/batch/archive_run.cpp" "src/batch/CMakeFiles/batch.dir/archive_run.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/archive_run.cpp.o.d"
  "/work/wt/batchcast/src/batch/batchcast_cli.cpp" "src/batch/CMakeFiles/batch.dir/batchcast_cli.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/batchcast_cli.cpp.o.d"
  "/work/wt/batchcast/src/batch/child_process.cpp" "src/batch/CMakeFiles/batch.dir/child_process.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/child_process.cpp.o.d"
  "/work/wt/batchcast/src/batch/gzip_io.cpp" "src/batch/CMakeFiles/batch.dir/gzip_io.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/gzip_io.cpp.o.d"
  "/work/wt/batchcast/src/batch/job_products.cpp" "src/batch/CMakeFiles/batch.dir/job_products.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/job_products.cpp.o.d"
  "/work/wt/batchcast/src/batch/slurm_script.cpp" "src/batch/CMakeFiles/batch.dir/slurm_script.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/slurm_script.cpp.o.d"
  "/work/wt/batchcast/src/batch/summary.cpp" "src/batch/CMakeFiles/batch.dir/summary.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/summary.cpp.o.d"
  "/work/wt/batchcast/src/batch/tar_members.cpp" "src/batch/CMakeFiles/batch.dir/tar_members.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/tar_members.cpp.o.d"
  "/work/wt/batchcast/src/batch/worker_pool.cpp" "src/batch/CMakeFiles/batch.dir/worker_pool.cpp.o" "gcc" "src/batch/CMakeFiles/batch.dir/worker_pool.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/batchcast/build-release/src/scripts/CMakeFiles/scripts.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/display/CMakeFiles/display.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/files/CMakeFiles/files.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/text/CMakeFiles/text.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/product/CMakeFiles/product.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/grid/CMakeFiles/grid.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/analysis/CMakeFiles/analysis.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/nc/CMakeFiles/nc.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
