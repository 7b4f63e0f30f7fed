# Empty dependencies file for batch_tests.
# This may be replaced when dependencies are built.
