# CMake generated Testfile for 
# Source directory: /work/wt/batchcast/tests
# Build directory: /work/wt/batchcast/build-release/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("text")
subdirs("files")
subdirs("nc")
subdirs("analysis")
subdirs("grid")
subdirs("run")
subdirs("display")
subdirs("volume")
subdirs("profile")
subdirs("scripts")
subdirs("batch")
subdirs("stormgen")
subdirs("e2e")
