#!/usr/bin/env bash
# Builds the Debian package as the package preset does, from two copies of the
# source tree in folders of different names, with the same SOURCE_DATE_EPOCH,
# and fails unless the two packages are identical byte for byte.
set -euo pipefail
exec </dev/null
ulimit -v $((4 * 1024 * 1024))
source=$1
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps is not installed"; exit 77; }
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1766361600}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# As a fresh clone has it: the files git tracks, or outside a checkout all
# but the build folders that the README and the usual CMake habits make.
source_files() {
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z | tar -C "$source" --null -T - -cf -
  else
    tar -C "$source" --exclude=./build --exclude='./build-*' --exclude='./cmake-build-*' -cf - .
  fi
}
for copy in one/heapdemos second-copy/src; do
  mkdir -p "$work/$copy"
  source_files | tar -C "$work/$copy" -xmf -
  (cd "$work/$copy" && cmake --preset default -DBUILD_TESTING=OFF >/dev/null)
  cmake --build "$work/$copy/build/default" -j2 >/dev/null
  cpack --config "$work/$copy/build/default/CPackConfig.cmake" -B "$work/$copy/package" >/dev/null 2>&1
done
first=$(echo "$work"/one/heapdemos/package/*.deb)
second=$(echo "$work"/second-copy/src/package/*.deb)
cmp "$first" "$second" || {
  diff <(dpkg-deb --contents "$first") <(dpkg-deb --contents "$second")
  exit 1
}
echo "$(basename "$first"): the same from both copies"
