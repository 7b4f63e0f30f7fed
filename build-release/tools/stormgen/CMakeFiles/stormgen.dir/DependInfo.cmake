
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/tools/stormgen/stormgen.cpp" "tools/stormgen/CMakeFiles/stormgen.dir/stormgen.cpp.o" "gcc" "tools/stormgen/CMakeFiles/stormgen.dir/stormgen.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/batchcast/build-release/tools/stormgen/CMakeFiles/stormgen_lib.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/analysis/CMakeFiles/analysis.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/files/CMakeFiles/files.dir/DependInfo.cmake"
  "/work/wt/batchcast/build-release/src/text/CMakeFiles/text.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
