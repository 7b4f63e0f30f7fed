file(REMOVE_RECURSE
  "CMakeFiles/display.dir/display_products.cpp.o"
  "CMakeFiles/display.dir/display_products.cpp.o.d"
  "CMakeFiles/display.dir/remap.cpp.o"
  "CMakeFiles/display.dir/remap.cpp.o.d"
  "CMakeFiles/display.dir/valid_time.cpp.o"
  "CMakeFiles/display.dir/valid_time.cpp.o.d"
  "libdisplay.a"
  "libdisplay.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/display.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
