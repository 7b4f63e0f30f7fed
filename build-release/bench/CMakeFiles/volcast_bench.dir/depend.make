# Empty dependencies file for volcast_bench.
# This may be replaced when dependencies are built.
