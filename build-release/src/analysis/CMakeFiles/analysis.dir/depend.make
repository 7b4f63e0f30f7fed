# Empty dependencies file for analysis.
# This may be replaced when dependencies are built.
