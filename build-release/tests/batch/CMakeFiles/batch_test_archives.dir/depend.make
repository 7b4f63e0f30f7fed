# Empty dependencies file for batch_test_archives.
# This may be replaced when dependencies are built.
