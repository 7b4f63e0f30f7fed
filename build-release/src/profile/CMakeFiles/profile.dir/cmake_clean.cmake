file(REMOVE_RECURSE
  "CMakeFiles/profile.dir/flight_track.cpp.o"
  "CMakeFiles/profile.dir/flight_track.cpp.o.d"
  "CMakeFiles/profile.dir/legcast.cpp.o"
  "CMakeFiles/profile.dir/legcast.cpp.o.d"
  "CMakeFiles/profile.dir/profile_product.cpp.o"
  "CMakeFiles/profile.dir/profile_product.cpp.o.d"
  "libprofile.a"
  "libprofile.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/profile.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
