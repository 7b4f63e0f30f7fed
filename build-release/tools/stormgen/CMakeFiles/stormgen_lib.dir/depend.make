# Empty dependencies file for stormgen_lib.
# This may be replaced when dependencies are built.
