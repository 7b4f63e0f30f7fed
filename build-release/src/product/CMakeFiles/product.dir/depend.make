# Empty dependencies file for product.
# This may be replaced when dependencies are built.
