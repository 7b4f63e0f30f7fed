file(REMOVE_RECURSE
  "CMakeFiles/files.dir/atomic_file.cpp.o"
  "CMakeFiles/files.dir/atomic_file.cpp.o.d"
  "CMakeFiles/files.dir/errors.cpp.o"
  "CMakeFiles/files.dir/errors.cpp.o.d"
  "CMakeFiles/files.dir/list_file.cpp.o"
  "CMakeFiles/files.dir/list_file.cpp.o.d"
  "libfiles.a"
  "libfiles.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/files.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
