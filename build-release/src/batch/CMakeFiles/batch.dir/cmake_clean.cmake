file(REMOVE_RECURSE
  "CMakeFiles/batch.dir/archive_run.cpp.o"
  "CMakeFiles/batch.dir/archive_run.cpp.o.d"
  "CMakeFiles/batch.dir/batchcast_cli.cpp.o"
  "CMakeFiles/batch.dir/batchcast_cli.cpp.o.d"
  "CMakeFiles/batch.dir/child_process.cpp.o"
  "CMakeFiles/batch.dir/child_process.cpp.o.d"
  "CMakeFiles/batch.dir/gzip_io.cpp.o"
  "CMakeFiles/batch.dir/gzip_io.cpp.o.d"
  "CMakeFiles/batch.dir/job_products.cpp.o"
  "CMakeFiles/batch.dir/job_products.cpp.o.d"
  "CMakeFiles/batch.dir/slurm_script.cpp.o"
  "CMakeFiles/batch.dir/slurm_script.cpp.o.d"
  "CMakeFiles/batch.dir/summary.cpp.o"
  "CMakeFiles/batch.dir/summary.cpp.o.d"
  "CMakeFiles/batch.dir/tar_members.cpp.o"
  "CMakeFiles/batch.dir/tar_members.cpp.o.d"
  "CMakeFiles/batch.dir/worker_pool.cpp.o"
  "CMakeFiles/batch.dir/worker_pool.cpp.o.d"
  "libbatch.a"
  "libbatch.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/batch.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
