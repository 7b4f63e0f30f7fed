# CMake generated Testfile for 
# Source directory: /work/wt/batchcast/tests/run
# Build directory: /work/wt/batchcast/build-release/tests/run
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/batchcast/build-release/tests/run/run_tests[1]_include.cmake")
