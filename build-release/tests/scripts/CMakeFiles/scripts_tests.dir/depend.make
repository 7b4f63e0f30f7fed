# Empty dependencies file for scripts_tests.
# This may be replaced when dependencies are built.
