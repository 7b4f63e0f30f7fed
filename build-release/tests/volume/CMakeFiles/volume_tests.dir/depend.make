# Empty dependencies file for volume_tests.
# This may be replaced when dependencies are built.
