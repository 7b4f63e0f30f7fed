file(REMOVE_RECURSE
  "CMakeFiles/analysis.dir/header.cpp.o"
  "CMakeFiles/analysis.dir/header.cpp.o.d"
  "CMakeFiles/analysis.dir/reader.cpp.o"
  "CMakeFiles/analysis.dir/reader.cpp.o.d"
  "libanalysis.a"
  "libanalysis.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/analysis.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
