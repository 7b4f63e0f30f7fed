# Empty dependencies file for batch.
# This may be replaced when dependencies are built.
