
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/src/profile/flight_track.cpp" "src/profile/CMakeFiles/profile.dir/flight_track.cpp.o" "gcc" "src/profile/CMakeFiles/profile.dir/flight_track.cpp.o.d"
  "/work/wt/batchcast/src/profile/legcast.cpp" "src/profile/CMakeFiles/profile.dir/legcast.cpp.o" "gcc" "src/profile/CMakeFiles/profile.dir/legcast.cpp.o.d"
  "/work/wt/batchcast/src/profile/profile_product.cpp" "src/profile/CMakeFiles/profile.dir/profile_product.cpp.o" "gcc" "src/profile/CMakeFiles/profile.dir/profile_product.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/batchcast/build-release/src/product/CMakeFiles/product.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/grid/CMakeFiles/grid.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/run/CMakeFiles/run.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/analysis/CMakeFiles/analysis.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/nc/CMakeFiles/nc.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/files/CMakeFiles/files.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/text/CMakeFiles/text.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
