file(REMOVE_RECURSE
  "CMakeFiles/volume.dir/allwind.cpp.o"
  "CMakeFiles/volume.dir/allwind.cpp.o.d"
  "CMakeFiles/volume.dir/composite.cpp.o"
  "CMakeFiles/volume.dir/composite.cpp.o.d"
  "CMakeFiles/volume.dir/settings.cpp.o"
  "CMakeFiles/volume.dir/settings.cpp.o.d"
  "CMakeFiles/volume.dir/volcast.cpp.o"
  "CMakeFiles/volume.dir/volcast.cpp.o.d"
  "CMakeFiles/volume.dir/volume_product.cpp.o"
  "CMakeFiles/volume.dir/volume_product.cpp.o.d"
  "CMakeFiles/volume.dir/writenetcdf.cpp.o"
  "CMakeFiles/volume.dir/writenetcdf.cpp.o.d"
  "libvolume.a"
  "libvolume.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/volume.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
