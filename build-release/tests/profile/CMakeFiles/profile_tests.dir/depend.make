# Empty dependencies file for profile_tests.
# This may be replaced when dependencies are built.
