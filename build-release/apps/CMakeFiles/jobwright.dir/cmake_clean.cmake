file(REMOVE_RECURSE
  "CMakeFiles/jobwright.dir/jobwright.cpp.o"
  "CMakeFiles/jobwright.dir/jobwright.cpp.o.d"
  "jobwright"
  "jobwright.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/jobwright.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
