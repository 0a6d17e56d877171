# Sourced by the checks of the trees: writes p0.c ... p11.c in the working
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
