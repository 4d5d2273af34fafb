#!/usr/bin/env bash
# Fails if a program needs the C++ runtime: the programs link the C library
# alone, so that each starts as a C program does, on every platform.
#
# Usage: check_libraries.sh READELF PROGRAM...
set -euo pipefail
exec </dev/null
ulimit -S -v $((2 * 1024 * 1024))  # like every test, bounded in memory
readelf=$1
shift
status=0
for program in "$@"; do
  needed=$("$readelf" -d "$program" | sed -En 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
  echo "$(basename "$program") needs: $(echo $needed)"
  if grep -q '^libstdc++' <<<"$needed"; then
    echo "$(basename "$program") needs the C++ runtime"
    status=1
  fi
done
exit $status
