# Empty dependencies file for scripts.
# This may be replaced when dependencies are built.
