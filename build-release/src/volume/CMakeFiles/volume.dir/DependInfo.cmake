
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/src/volume/allwind.cpp" "src/volume/CMakeFiles/volume.dir/allwind.cpp.o" "gcc" "src/volume/CMakeFiles/volume.dir/allwind.cpp.o.d"
  "/work/wt/batchcast/src/volume/composite.cpp" "src/volume/CMakeFiles/volume.dir/composite.cpp.o" "gcc" "src/volume/CMakeFiles/volume.dir/composite.cpp.o.d"
  "/work/wt/batchcast/src/volume/settings.cpp" "src/volume/CMakeFiles/volume.dir/settings.cpp.o" "gcc" "src/volume/CMakeFiles/volume.dir/settings.cpp.o.d"
  "/work/wt/batchcast/src/volume/volcast.cpp" "src/volume/CMakeFiles/volume.dir/volcast.cpp.o" "gcc" "src/volume/CMakeFiles/volume.dir/volcast.cpp.o.d"
  "/work/wt/batchcast/src/volume/volume_product.cpp" "src/volume/CMakeFiles/volume.dir/volume_product.cpp.o" "gcc" "src/volume/CMakeFiles/volume.dir/volume_product.cpp.o.d"
  "/work/wt/batchcast/src/volume/writenetcdf.cpp" "src/volume/CMakeFiles/volume.dir/writenetcdf.cpp.o" "gcc" "src/volume/CMakeFiles/volume.dir/writenetcdf.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/batchcast/build-release/src/display/CMakeFiles/display.dir/DependInfo.cmake"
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
