# Sourced by the checks of the trees: program300 writes p0.c ... p11.c in the working
# folder, 300 functions f<i> each calling three others picked by a fixed
# rule; every fifth file-scope name is a variable that some functions use;
# main calls f0 and f150.
program300() {
  awk 'BEGIN {
    n = 300
    for (i = 0; i < n; i++) {
      file = "p" int(i / 25) ".c"
      if (i % 5 == 0) printf "int v%d;\n", i >> file
      printf "int f%d(void) { return f%d() + f%d() + f%d() + v%d; }\n", i,
             (i * 7 + 1) % n, (i * 13 + 5) % n, (i + 1) % n, int((i * 3 % n) / 5) * 5 >> file
    }
    printf "int main(void) { return f0() + f150(); }\n" >> "p0.c"
  }'
}

# checks_folder NAME NRXT: a fresh folder holding the nrxt under test with an
# empty configuration, made the working folder, and bad() that fails the
# check with NAME before its message.  KEEP=1 keeps the folder, for a look
# at what failed.
checks_folder() {
  check_name=$1
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/nrxt-$1.XXXXXX")
  if [ -n "${KEEP:-}" ]; then echo "$tmp"; else trap 'rm -rf "$tmp"' EXIT; fi
  cp "$2" "$tmp/nrxt"
  : > "$tmp/nrxt.cfg"
  cd "$tmp" || exit 1
  export XDG_CONFIG_HOME=$tmp/config LC_ALL=C
  fail=0
}
bad() { echo "$check_name: $*"; fail=1; }
