# Empty dependencies file for tallywright.
# This may be replaced when dependencies are built.
