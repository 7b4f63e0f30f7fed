# Empty dependencies file for e2e_tests.
# This may be replaced when dependencies are built.
