
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/src/files/atomic_file.cpp" "src/files/CMakeFiles/files.dir/atomic_file.cpp.o" "gcc" "src/files/CMakeFiles/files.dir/atomic_file.cpp.o.d"
  "/work/wt/batchcast/src/files/errors.cpp" "src/files/CMakeFiles/files.dir/errors.cpp.o" "gcc" "src/files/CMakeFiles/files.dir/errors.cpp.o.d"
  "/work/wt/batchcast/src/files/list_file.cpp" "src/files/CMakeFiles/files.dir/list_file.cpp.o" "gcc" "src/files/CMakeFiles/files.dir/list_file.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/batchcast/build-release/src/text/CMakeFiles/text.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
