# Empty dependencies file for nc.
# This may be replaced when dependencies are built.
