# Empty dependencies file for grid_tests.
# This may be replaced when dependencies are built.
