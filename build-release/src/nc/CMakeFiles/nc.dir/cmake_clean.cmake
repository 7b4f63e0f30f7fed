file(REMOVE_RECURSE
  "CMakeFiles/nc.dir/nc_file.cpp.o"
  "CMakeFiles/nc.dir/nc_file.cpp.o.d"
  "libnc.a"
  "libnc.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nc.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
