#!/usr/bin/env bash
# Cross-builds both programs and their stdio renditions for one architecture
# (aarch64, s390x) in a build folder of their own, and runs the native
# rendition test on them under qemu-user: on that architecture too each
# program must write what its rendition writes. The machine has no
# binfmt_misc, so the driver is native and runs each program under qemu.
#
# Usage: check_cross.sh PROCESSOR SOURCE_DIR BUILD_DIR RENDITION_TEST [GENERATOR] [WARNINGS_AS_ERRORS]
# RENDITION_SESSIONS (40 by default) and RENDITION_SEED pass to the test.
set -euo pipefail
exec </dev/null
# The compilers' memory; each emulated run has the test's own bound, which
# qemu-user's reservations for the guest fit in.
ulimit -v $((4 * 1024 * 1024))
processor=$1
source=$2
build=$3
test=$4
generator=${5:-}
warnings_as_errors=${6:-OFF}

compiler=$processor-linux-gnu-g++
emulator=qemu-$processor
sysroot=/usr/$processor-linux-gnu
command -v "$compiler" >/dev/null || { echo "$compiler is not installed"; exit 77; }
command -v "$emulator" >/dev/null || { echo "$emulator (qemu-user) is not installed"; exit 77; }
[ -d "$sysroot/lib" ] || { echo "the $processor C library is not in $sysroot"; exit 77; }

mkdir -p "$build"
log=$build/check_cross.log
quietly() {
  "$@" >"$log" 2>&1 || { cat "$log"; echo "failed: $*"; exit 1; }
}
configure=(cmake -S "$source" -B "$build" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$processor"
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  -DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_as_errors")
[ -z "$generator" ] || configure+=(-G "$generator")
quietly "${configure[@]}"
quietly cmake --build "$build" --parallel 2 --target matrixdemo arraydemo stdio_matrixdemo stdio_arraydemo
file -b "$build/bin/matrixdemo" 2>/dev/null || true

RENDITION_BIN_DIR=$build/bin RENDITION_PREFIX="$emulator -L $sysroot" \
  RENDITION_SESSIONS=${RENDITION_SESSIONS:-40} "$test"
