file(REMOVE_RECURSE
  "CMakeFiles/legcast.dir/legcast.cpp.o"
  "CMakeFiles/legcast.dir/legcast.cpp.o.d"
  "legcast"
  "legcast.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/legcast.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
