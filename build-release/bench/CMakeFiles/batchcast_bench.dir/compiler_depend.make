# Empty custom commands generated dependencies file for batchcast_bench.
# This may be replaced when dependencies are built.
