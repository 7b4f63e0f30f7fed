# Empty dependencies file for files.
# This may be replaced when dependencies are built.
