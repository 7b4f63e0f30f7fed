# Empty dependencies file for profile.
# This may be replaced when dependencies are built.
