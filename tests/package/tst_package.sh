#!/usr/bin/env bash
# Makes the Debian package from the build tree and checks it: it depends on
# the libraries, QML modules and plugins the app loads, apt can install it on
# this system, it holds the installed files under /usr, and the broker
# unpacked from it runs (no arguments: its usage line and status 64).
#
#   tst_package.sh <build folder>
set -euo pipefail

build=$1
id=com.tryostrel.ostrel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/ostrel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no ostrel_*.deb"
deb=${debs[0]}

# Libraries (from dpkg-shlibdeps), QML modules and plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6quick6 qml6-module-qtquick qml6-module-qtquick-controls \
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qt6-qpa-plugins; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/ostrel ./usr/bin/ostrel-broker \
    ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/256x256/apps/$id.png \
    ./usr/share/polkit-1/actions/$id.policy ./usr/lib/systemd/user/$id.server.service; do
  grep -qxF "$path" <<<"$contents" || fail "the package does not hold $path"
done
grep -q "^\./usr/local/" <<<"$contents" && fail "the package installs into /usr/local"

dpkg -x "$deb" "$work/root"
grep -qx "ExecStart=/usr/bin/ostrel-broker --service" "$work/root/usr/lib/systemd/user/$id.server.service" ||
  fail "the packaged unit does not start /usr/bin/ostrel-broker"

status=0
"$work/root/usr/bin/ostrel-broker" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 64 ] || fail "the unpacked broker ended with status $status, not 64"
expected='ostrel-broker: usage: ostrel-broker --service | --server <path> [args…]'
[ "$(cat "$work/err.txt")" = "$expected" ] || fail "the unpacked broker wrote '$(cat "$work/err.txt")'"
[ ! -s "$work/out.txt" ] || fail "the unpacked broker wrote to standard output"

echo "package $(basename "$deb") depends on: $depends"
