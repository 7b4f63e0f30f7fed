file(REMOVE_RECURSE
  "CMakeFiles/stormgen_lib.dir/analysis_writer.cpp.o"
  "CMakeFiles/stormgen_lib.dir/analysis_writer.cpp.o.d"
  "CMakeFiles/stormgen_lib.dir/storm.cpp.o"
  "CMakeFiles/stormgen_lib.dir/storm.cpp.o.d"
  "libstormgen_lib.a"
  "libstormgen_lib.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/stormgen_lib.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
