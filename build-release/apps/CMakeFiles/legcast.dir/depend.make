# Empty dependencies file for legcast.
# This may be replaced when dependencies are built.
