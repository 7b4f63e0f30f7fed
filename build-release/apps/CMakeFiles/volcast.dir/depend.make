# Empty dependencies file for volcast.
# This may be replaced when dependencies are built.
