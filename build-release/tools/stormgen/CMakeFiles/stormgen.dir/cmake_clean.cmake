file(REMOVE_RECURSE
  "CMakeFiles/stormgen.dir/stormgen.cpp.o"
  "CMakeFiles/stormgen.dir/stormgen.cpp.o.d"
  "stormgen"
  "stormgen.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/stormgen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
