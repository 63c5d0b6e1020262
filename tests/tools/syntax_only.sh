#!/bin/sh
# Compiler launcher of the test sources' own check (TARVO_CHECK_TEST_SOURCES, tests/CMakeLists.txt).
# Given the compile command of a test source, runs it with -fsyntax-only (no object code), then
# leaves an empty file where the command names its object (-o), which tells the build that the
# source was checked. The precompiled header that the sources share (-o ending in .pch or .gch) is
# compiled as given.
out=""
previous=""
for argument in "$@"; do
  [ "$previous" = "-o" ] && out=$argument
  previous=$argument
done
case $out in
  *.pch|*.gch) exec "$@" ;;
esac
"$@" -fsyntax-only || exit
[ -z "$out" ] || : > "$out"
