file(REMOVE_RECURSE
  "CMakeFiles/nrxt_texts.dir/src/driver/texts.cpp.o"
  "CMakeFiles/nrxt_texts.dir/src/driver/texts.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrxt_texts.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
