# The Debian package of this build, made by CPack: `cpack -G DEB` in the
# build folder writes nrxt_<version>-1_<arch>.deb of what `cmake --install`
# installs, under /usr, its dependencies computed by dpkg-shlibdeps (from
# Debian's dpkg-dev).

if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES LICENSE DESTINATION share/doc/nrxt RENAME copyright)
else()
  message(STATUS "No LICENSE file in the sources: the package carries no copyright file")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nrxt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "nrxt developers" CACHE STRING "The Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cross-reference of the C names of a program")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "nrxt reads all the C sources of one program and shows how the C names in
them refer to each other: numbered call trees from chosen roots, callers
trees, a relationship report, name lists by category, per-file name lists
and function lists, a Graphviz graph, a SQLite index and a site to browse.
It scans the text with its own light lexer, without preprocessing or
compiling.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sqlite3 shell gives the completion the names of the program; dot
# draws the graphs of --dot.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sqlite3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, graphviz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Debian's zsh reads the completions of packages from vendor-completions
# (the script runs from CMake 3.19 on; before, _nrxt stays in site-functions).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_layout.cmake)
include(CPack)
