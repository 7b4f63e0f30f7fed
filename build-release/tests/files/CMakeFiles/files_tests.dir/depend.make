# Empty dependencies file for files_tests.
# This may be replaced when dependencies are built.
