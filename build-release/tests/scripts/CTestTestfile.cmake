# CMake generated Testfile for 
# Source directory: /work/wt/batchcast/tests/scripts
# Build directory: /work/wt/batchcast/build-release/tests/scripts
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/batchcast/build-release/tests/scripts/scripts_tests[1]_include.cmake")
