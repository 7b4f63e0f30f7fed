# Empty dependencies file for batchcast_e2e_tests.
# This may be replaced when dependencies are built.
