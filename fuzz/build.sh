#!/bin/bash
# Builds the fuzz harness with AFL++ instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer into the folder given (default /tmp/nrxt-afl).
# The texts unit needs GCC for its code page 932 literals; it holds data
# only, so it is compiled without instrumentation.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/nrxt-afl}
mkdir -p "$out"
command -v afl-clang-fast++ > /dev/null || { echo "afl++ is needed (apt-get install afl++)"; exit 1; }
g++ -std=c++17 -O1 -Isrc -finput-charset=UTF-8 -fexec-charset=CP932 -c src/base/texts.cpp -o "$out/texts.o"
sources=$(find src -name '*.cpp' ! -name texts.cpp ! -name main.cpp | sort)
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 afl-clang-fast++ -std=c++17 -O1 -g -Isrc \
  $sources fuzz/nrxt_fuzz.cpp "$out/texts.o" -o "$out/nrxt_fuzz"
echo "built $out/nrxt_fuzz"
