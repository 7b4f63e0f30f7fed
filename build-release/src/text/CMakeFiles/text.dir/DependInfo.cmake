
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/batchcast/src/text/diag.cpp" "src/text/CMakeFiles/text.dir/diag.cpp.o" "gcc" "src/text/CMakeFiles/text.dir/diag.cpp.o.d"
  "/work/wt/batchcast/src/text/fields.cpp" "src/text/CMakeFiles/text.dir/fields.cpp.o" "gcc" "src/text/CMakeFiles/text.dir/fields.cpp.o.d"
  "/work/wt/batchcast/src/text/fortran_format.cpp" "src/text/CMakeFiles/text.dir/fortran_format.cpp.o" "gcc" "src/text/CMakeFiles/text.dir/fortran_format.cpp.o.d"
  "/work/wt/batchcast/src/text/list_directed.cpp" "src/text/CMakeFiles/text.dir/list_directed.cpp.o" "gcc" "src/text/CMakeFiles/text.dir/list_directed.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
