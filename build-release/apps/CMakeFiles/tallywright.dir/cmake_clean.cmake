file(REMOVE_RECURSE
  "CMakeFiles/tallywright.dir/tallywright.cpp.o"
  "CMakeFiles/tallywright.dir/tallywright.cpp.o.d"
  "tallywright"
  "tallywright.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tallywright.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
