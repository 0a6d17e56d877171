
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/decl/nametbl.cpp" "CMakeFiles/nrxt_core.dir/src/decl/nametbl.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/decl/nametbl.cpp.o.d"
  "/work/main/src/decl/symbol.cpp" "CMakeFiles/nrxt_core.dir/src/decl/symbol.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/decl/symbol.cpp.o.d"
  "/work/main/src/driver/check.cpp" "CMakeFiles/nrxt_core.dir/src/driver/check.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/driver/check.cpp.o.d"
  "/work/main/src/driver/driver.cpp" "CMakeFiles/nrxt_core.dir/src/driver/driver.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/driver/driver.cpp.o.d"
  "/work/main/src/driver/encoding.cpp" "CMakeFiles/nrxt_core.dir/src/driver/encoding.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/driver/encoding.cpp.o.d"
  "/work/main/src/driver/listfile.cpp" "CMakeFiles/nrxt_core.dir/src/driver/listfile.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/driver/listfile.cpp.o.d"
  "/work/main/src/driver/options.cpp" "CMakeFiles/nrxt_core.dir/src/driver/options.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/driver/options.cpp.o.d"
  "/work/main/src/driver/texts_utf8.cpp" "CMakeFiles/nrxt_core.dir/src/driver/texts_utf8.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/driver/texts_utf8.cpp.o.d"
  "/work/main/src/names/passes.cpp" "CMakeFiles/nrxt_core.dir/src/names/passes.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/names/passes.cpp.o.d"
  "/work/main/src/names/tree.cpp" "CMakeFiles/nrxt_core.dir/src/names/tree.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/names/tree.cpp.o.d"
  "/work/main/src/report/calltree.cpp" "CMakeFiles/nrxt_core.dir/src/report/calltree.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/report/calltree.cpp.o.d"
  "/work/main/src/report/dot.cpp" "CMakeFiles/nrxt_core.dir/src/report/dot.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/report/dot.cpp.o.d"
  "/work/main/src/report/funclist.cpp" "CMakeFiles/nrxt_core.dir/src/report/funclist.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/report/funclist.cpp.o.d"
  "/work/main/src/report/namelists.cpp" "CMakeFiles/nrxt_core.dir/src/report/namelists.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/report/namelists.cpp.o.d"
  "/work/main/src/report/primitives.cpp" "CMakeFiles/nrxt_core.dir/src/report/primitives.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/report/primitives.cpp.o.d"
  "/work/main/src/report/relations.cpp" "CMakeFiles/nrxt_core.dir/src/report/relations.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/report/relations.cpp.o.d"
  "/work/main/src/scan/preproc.cpp" "CMakeFiles/nrxt_core.dir/src/scan/preproc.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/scan/preproc.cpp.o.d"
  "/work/main/src/scan/source.cpp" "CMakeFiles/nrxt_core.dir/src/scan/source.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/scan/source.cpp.o.d"
  "/work/main/src/scan/token.cpp" "CMakeFiles/nrxt_core.dir/src/scan/token.cpp.o" "gcc" "CMakeFiles/nrxt_core.dir/src/scan/token.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
