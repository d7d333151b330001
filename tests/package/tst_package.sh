#!/usr/bin/env bash
# Makes the Debian package from the build tree and checks it: it depends on
# the libraries, QML modules and plugins the app loads, apt can install it on
# this system, it holds the installed files under /usr, Debian's package
# checker lintian (when it is installed) finds no error and gives no warning,
# and the broker unpacked from it runs (no arguments: its usage line and
# status 64).
#
#   tst_package.sh <build folder>
set -euo pipefail

build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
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
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qt6-qpa-plugins libqrencode4 \
    libqt6positioning6-plugins; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# QML that Qt loads for itself, which no import of ours names: where the
# desktop offers no dialog, Qt Quick Dialogs makes its own from
# QtQuick.Dialogs.quickimpl, whose QML files (the top ones: the plain style's)
# import more modules. Each of them comes with the package.
if grep -rqs --include='*.qml' '^import QtQuick.Dialogs' "$root/src"; then
  qml_dir=$(sed -n 's/^set(qml_dir "\(.*\)")$/\1/p' "$build/OstrelPackageDepends.cmake")
  impl=$qml_dir/QtQuick/Dialogs/quickimpl
  [ -f "$impl/qmldir" ] || fail "Qt Quick Dialogs has no QML implementation in $impl"
  modules=$({ echo QtQuick.Dialogs.quickimpl; sed -n 's/^import \([A-Za-z][A-Za-z0-9.]*\).*/\1/p' "$impl"/qml/*.qml; } | sort -u)
  for module in $modules; do
    qmldir=$qml_dir/${module//.//}/qmldir
    [ -f "$qmldir" ] || fail "Qt's own file dialog imports $module, which is not installed"
    owner=$(dpkg-query -S "$qmldir" | head -n 1 | cut -d: -f1)
    grep -Eq "(^|, )$owner( |,|$)" <<<"$depends" ||
      fail "Depends lacks $owner, which holds $module that Qt's own file dialog loads: $depends"
  done
fi
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }

# Paths as "usr/bin/ostrel", whichever way the archive writes them.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||; s|^/||')
for path in usr/bin/ostrel usr/bin/ostrel-broker usr/bin/ostrel-look \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/256x256/apps/$id.png \
    usr/share/polkit-1/actions/$id.policy usr/lib/systemd/user/$id.server.service \
    usr/share/man/man1/ostrel.1.gz usr/share/man/man1/ostrel-broker.1.gz usr/share/man/man1/ostrel-look.1.gz \
    usr/share/doc/ostrel/copyright usr/share/doc/ostrel/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package does not hold /$path"
done
if grep -q "^usr/local/" <<<"$contents"; then fail "the package installs into /usr/local"; fi

# Errors and warnings only; lintian's info and pedantic notes are advice.
if command -v lintian >/dev/null; then
  lintian --no-cfg --fail-on none "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian could not check the package"; }
  if grep -E '^[EW]: ' "$work/lintian.log" >&2; then
    fail "lintian finds errors or warnings in the package"
  fi
fi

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
