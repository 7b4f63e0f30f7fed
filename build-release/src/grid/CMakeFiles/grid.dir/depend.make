# Empty dependencies file for grid.
# This may be replaced when dependencies are built.
