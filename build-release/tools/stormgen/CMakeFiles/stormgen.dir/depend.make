# Empty dependencies file for stormgen.
# This may be replaced when dependencies are built.
