file(REMOVE_RECURSE
  "CMakeFiles/grid.dir/coordinates.cpp.o"
  "CMakeFiles/grid.dir/coordinates.cpp.o.d"
  "CMakeFiles/grid.dir/reorder.cpp.o"
  "CMakeFiles/grid.dir/reorder.cpp.o.d"
  "libgrid.a"
  "libgrid.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/grid.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
