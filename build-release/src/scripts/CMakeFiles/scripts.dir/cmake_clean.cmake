file(REMOVE_RECURSE
  "CMakeFiles/scripts.dir/jobwright.cpp.o"
  "CMakeFiles/scripts.dir/jobwright.cpp.o.d"
  "CMakeFiles/scripts.dir/script_words.cpp.o"
  "CMakeFiles/scripts.dir/script_words.cpp.o.d"
  "CMakeFiles/scripts.dir/tallywright.cpp.o"
  "CMakeFiles/scripts.dir/tallywright.cpp.o.d"
  "libscripts.a"
  "libscripts.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/scripts.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
