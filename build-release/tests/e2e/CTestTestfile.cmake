# CMake generated Testfile for 
# Source directory: /work/wt/batchcast/tests/e2e
# Build directory: /work/wt/batchcast/build-release/tests/e2e
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/batchcast/build-release/tests/e2e/e2e_tests[1]_include.cmake")
