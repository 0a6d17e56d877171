# The setup of an end-to-end case, shared by run_case.sh and lang_layout.sh:
# sourced with case_dir and tmp set.

# case_bin BINARY: the program in $tmp/bin, with the case's nrxt.cfg beside
# it (an empty one by default; none with a file no-cfg).  The per-user
# configuration folder is the case's own: its user.cfg, or none.
case_bin() {
  mkdir -p "$tmp/bin" "$tmp/config"
  cp "$1" "$tmp/bin/nrxt"
  if [ -f "$case_dir/no-cfg" ]; then
    :
  elif [ -f "$case_dir/nrxt.cfg" ]; then
    cp "$case_dir/nrxt.cfg" "$tmp/bin/nrxt.cfg"
  else
    : > "$tmp/bin/nrxt.cfg"
  fi
  if [ -f "$case_dir/user.cfg" ]; then
    mkdir -p "$tmp/config/nrxt"
    cp "$case_dir/user.cfg" "$tmp/config/nrxt/nrxt.cfg"
  fi
  export XDG_CONFIG_HOME=$tmp/config
  # The locale is C unless the case's file env sets variables (KEY=VALUE).
  export LC_ALL=C
  if [ -f "$case_dir/env" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      [ -n "$line" ] && export "${line?}"
    done < "$case_dir/env"
  fi
}

# case_work DIR: the case's input files in DIR, in.sjis/ converted to code
# page 932 on the way.
case_work() {
  mkdir -p "$1"
  if [ -d "$case_dir/in" ]; then
    cp -R "$case_dir/in/." "$1/"
  fi
  if [ -d "$case_dir/in.sjis" ]; then
    (cd "$case_dir/in.sjis" && find . -type f) | while read -r f; do
      mkdir -p "$(dirname "$1/$f")"
      iconv -f UTF-8 -t CP932 "$case_dir/in.sjis/$f" > "$1/$f" || exit 1
    done
  fi
}

# case_args WORK: the arguments in the array args, @BIN@ and @WORK@ put in.
case_args() {
  args=()
  if [ -f "$case_dir/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line//@BIN@/$tmp/bin}
      line=${line//@WORK@/$1}
      args+=("$line")
    done < "$case_dir/args"
  fi
}
