file(REMOVE_RECURSE
  "CMakeFiles/volcast.dir/volcast.cpp.o"
  "CMakeFiles/volcast.dir/volcast.cpp.o.d"
  "volcast"
  "volcast.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/volcast.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
