# Empty dependencies file for batchcast.
# This may be replaced when dependencies are built.
