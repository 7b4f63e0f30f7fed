# Empty dependencies file for display.
# This may be replaced when dependencies are built.
