file(REMOVE_RECURSE
  "CMakeFiles/batchcast_bench"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/batchcast_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
