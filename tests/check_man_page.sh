#!/usr/bin/env bash
# Fails if groff or mandoc has anything to say about the man page given.
set -uo pipefail
exec </dev/null
ulimit -S -v $((2 * 1024 * 1024))  # like every test, bounded in memory
page=$1
for tool in groff mandoc; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
complaints=$(groff -man -ww -z "$page" 2>&1; mandoc -Tlint "$page" 2>&1)
if [ -n "$complaints" ]; then
  echo "$complaints"
  exit 1
fi
