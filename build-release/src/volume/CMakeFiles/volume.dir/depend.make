# Empty dependencies file for volume.
# This may be replaced when dependencies are built.
