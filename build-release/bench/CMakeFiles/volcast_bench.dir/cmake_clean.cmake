file(REMOVE_RECURSE
  "CMakeFiles/volcast_bench.dir/volcast_bench.cpp.o"
  "CMakeFiles/volcast_bench.dir/volcast_bench.cpp.o.d"
  "volcast_bench"
  "volcast_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/volcast_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
