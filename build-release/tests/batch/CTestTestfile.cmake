# CMake generated Testfile for 
# Source directory: /work/wt/batchcast/tests/batch
# Build directory: /work/wt/batchcast/build-release/tests/batch
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/batchcast/build-release/tests/batch/batch_tests[1]_include.cmake")
include("/work/wt/batchcast/build-release/tests/batch/batchcast_e2e_tests[1]_include.cmake")
