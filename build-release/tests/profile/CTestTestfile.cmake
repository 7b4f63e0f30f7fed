# CMake generated Testfile for 
# Source directory: /work/wt/batchcast/tests/profile
# Build directory: /work/wt/batchcast/build-release/tests/profile
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/batchcast/build-release/tests/profile/profile_tests[1]_include.cmake")
