file(REMOVE_RECURSE
  "CMakeFiles/product.dir/header_attributes.cpp.o"
  "CMakeFiles/product.dir/header_attributes.cpp.o.d"
  "libproduct.a"
  "libproduct.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/product.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
