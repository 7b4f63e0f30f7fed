file(REMOVE_RECURSE
  "CMakeFiles/text.dir/diag.cpp.o"
  "CMakeFiles/text.dir/diag.cpp.o.d"
  "CMakeFiles/text.dir/fields.cpp.o"
  "CMakeFiles/text.dir/fields.cpp.o.d"
  "CMakeFiles/text.dir/fortran_format.cpp.o"
  "CMakeFiles/text.dir/fortran_format.cpp.o.d"
  "CMakeFiles/text.dir/list_directed.cpp.o"
  "CMakeFiles/text.dir/list_directed.cpp.o.d"
  "libtext.a"
  "libtext.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/text.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
