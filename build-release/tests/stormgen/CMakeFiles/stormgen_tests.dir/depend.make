# Empty dependencies file for stormgen_tests.
# This may be replaced when dependencies are built.
