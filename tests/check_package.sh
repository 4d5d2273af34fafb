#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, checks what it
# says and holds, that it has the project's version and is labelled for its
# target's architecture, has lintian (when it is installed) look it over,
# unpacks it into a temporary folder and runs both programs from there, under
# the runner given (qemu-user, in a cross build).
#
# Usage: check_package.sh BUILD_DIR VERSION ARCHITECTURE [RUNNER...]
# An empty ARCHITECTURE is the build machine's.
set -euo pipefail
exec </dev/null
build=$1 version=$2 architecture=${3:-}
runner=("${@:4}")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
[ -n "$architecture" ] || architecture=$(dpkg --print-architecture)

fail() { echo "$*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tools are bounded in memory, as every test is; the programs are not
# here, since under AddressSanitizer no bound of their address space lets
# them start, and they read a few bytes.
(ulimit -v $((4 * 1024 * 1024)); cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
deb=$(echo "$work"/*.deb)
[ "$(basename "$deb")" = "heapdemos_${version}_$architecture.deb" ] || fail "the package is named $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
for field in 'Package: heapdemos' "Architecture: $architecture\$" 'Depends: .*libc6' 'Maintainer: .*@' 'Description: .+'; do
  grep -Eq "^ $field" <<<"$info" || fail "the control file lacks $field:"$'\n'"$info"
done
# The dependencies are the target's own packages, as a native build's are,
# never the cross packages that build for it here (libgcc-s1-armhf-cross), nor
# a package of a named architecture (libc6:armhf).
depends=$(dpkg-deb --field "$deb" Depends)
! grep -Eq -- '-cross\b|:[a-z]' <<<"$depends" || fail "the package depends on packages of the build machine: $depends"
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for file in ./usr/bin/matrixdemo ./usr/bin/arraydemo ./usr/bin/heapdemos-check \
            ./usr/share/man/man1/matrixdemo.1.gz ./usr/share/man/man1/arraydemo.1.gz \
            ./usr/share/man/man1/heapdemos-check.1.gz \
            ./usr/share/doc/heapdemos/copyright ./usr/share/doc/heapdemos/changelog.gz; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file:"$'\n'"$contents"
done

# lintian's errors, warnings and hardening tags fail the test; its other
# remarks are shown.
if command -v lintian >/dev/null; then
  remarks=$(ulimit -v $((2 * 1024 * 1024)); lintian --pedantic --display-info --fail-on none "$deb" 2>&1) || fail "lintian failed:"$'\n'"$remarks"
  ! grep -Eq '^[EW]: |: hardening-' <<<"$remarks" || fail "lintian has errors, warnings or hardening tags:"$'\n'"$remarks"
  echo "$remarks"
else
  echo "lintian is not installed: the package is not checked against Debian's policy"
fi

dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
gzip -t "$work/root/usr/share/man/man1/"*.1.gz

control_version=$(dpkg-deb --field "$deb" Version)
changelog_version=$(zcat "$work/root/usr/share/doc/heapdemos/changelog.gz" | sed -En '1s/^heapdemos \(([^)]+)\) .*/\1/p')
[ "$control_version" = "$version" ] && [ "$changelog_version" = "$version" ] ||
  fail "project() has version $version, the control file $control_version, the changelog's newest entry $changelog_version"

expected=$(printf 'Zadej pocet radku a sloupcu:\nZadej:\nZadej prvek na pozici [1][1]: Zadej prvek na pozici [1][2]: %s\t%s\t\n' \
           '       2.5' '   1.2e+02')
got=$(printf '1 2\n2.5 123\n' | "${runner[@]}" "$bin/matrixdemo")
[ "$got" = "$expected" ] || fail "matrixdemo wrote:"$'\n'"$got"

expected='Zadej pocet prvku
Zadej prvek na pozici [1]: Prvky pomoci indexu
Prvek[1]: -5
Prvky pomoci pointerove aritmetiky
Prvek[1]: -5
Adresy prvku pole v sestnactkove soust.
Adresa prvku[1]: ADDRESS
Adresy prvku pole v desitkove soust.
Adresa prvku[1]: ADDRESS'
got=$(printf '1\n-5\n' | "${runner[@]}" "$bin/arraydemo" | sed -E 's/(Adresa prvku\[1\]: ).*/\1ADDRESS/')
[ "$got" = "$expected" ] || fail "arraydemo wrote:"$'\n'"$got"

status=0
got=$(printf '0\n' | "${runner[@]}" "$bin/arraydemo") || status=$?
[ "$got" = $'Zadej pocet prvku\nChyba - konec' ] && [ "$status" = 1 ] || fail "arraydemo with count 0 wrote $got, status $status"

# The checker on the package's own matrixdemo, the heap left to the tests.
got=$("${runner[@]}" "$bin/heapdemos-check" --no-valgrind matrixdemo "${runner[@]}" "$bin/matrixdemo" | tail -n 1)
[ "$got" = "matrixdemo: 34 of 34 sessions pass" ] || fail "heapdemos-check ended with: $got"
echo "$deb: control file, contents, both programs and the checker as expected"
