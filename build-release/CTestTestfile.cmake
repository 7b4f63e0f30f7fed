# CMake generated Testfile for 
# Source directory: /work/wt/batchcast
# Build directory: /work/wt/batchcast/build-release
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("src")
subdirs("apps")
subdirs("tools")
subdirs("tests")
subdirs("bench")
