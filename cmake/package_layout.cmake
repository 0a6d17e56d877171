# Run by CPack on the files of the Debian package before it is made
# (CPACK_PRE_BUILD_SCRIPTS): Debian's zsh looks for the completions of
# packages in /usr/share/zsh/vendor-completions, not in site-functions,
# which is the local administrator's.
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(EXISTS ${usr}/share/zsh/site-functions/_nrxt)
  file(MAKE_DIRECTORY ${usr}/share/zsh/vendor-completions)
  file(RENAME ${usr}/share/zsh/site-functions/_nrxt ${usr}/share/zsh/vendor-completions/_nrxt)
  file(REMOVE_RECURSE ${usr}/share/zsh/site-functions)   # empty now
endif()
