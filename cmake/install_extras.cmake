# What an installation holds beside the program, its nrxt.cfg and the man
# page: the shell completion.

# bash-completion loads share/bash-completion/completions/nrxt the first
# time nrxt is completed, under /usr/local and /usr (its XDG_DATA_DIRS) and
# ~/.local; zsh finds _nrxt in a folder of $fpath, of which
# share/zsh/site-functions is one under /usr/local; the Debian package
# moves it to Debian's vendor-completions (package_layout.cmake).
install(FILES completion/nrxt.bash DESTINATION share/bash-completion/completions RENAME nrxt)
install(FILES completion/_nrxt DESTINATION share/zsh/site-functions)
