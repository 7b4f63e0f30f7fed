# Empty dependencies file for nc_tests.
# This may be replaced when dependencies are built.
