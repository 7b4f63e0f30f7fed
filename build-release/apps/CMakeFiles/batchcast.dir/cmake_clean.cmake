file(REMOVE_RECURSE
  "CMakeFiles/batchcast.dir/batchcast.cpp.o"
  "CMakeFiles/batchcast.dir/batchcast.cpp.o.d"
  "batchcast"
  "batchcast.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/batchcast.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
