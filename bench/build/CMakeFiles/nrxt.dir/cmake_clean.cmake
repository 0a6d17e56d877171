file(REMOVE_RECURSE
  "CMakeFiles/nrxt.dir/src/driver/main.cpp.o"
  "CMakeFiles/nrxt.dir/src/driver/main.cpp.o.d"
  "nrxt"
  "nrxt.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrxt.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
