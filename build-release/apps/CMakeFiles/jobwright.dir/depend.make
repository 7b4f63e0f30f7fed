# Empty dependencies file for jobwright.
# This may be replaced when dependencies are built.
