#!/usr/bin/env bash
# Installs the build tree under /usr in a temporary DESTDIR and checks that a
# desktop finds what it needs there: both programs, a valid desktop entry
# whose icon, program and window class are the installed ones, the icon at
# every size, valid AppStream metainfo, the polkit action and the systemd user
# unit of the server, which starts the installed broker.
#
#   tst_install.sh <build folder>
set -euo pipefail

build=$1
id=com.tryostrel.ostrel
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
usr=$dest/usr

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null

for program in ostrel ostrel-look ostrel-broker; do
  [ -x "$usr/bin/$program" ] || fail "$program is not installed as a program in /usr/bin"
done

# The desktop entry.
desktop=$usr/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = Ostrel ] || fail "the entry's name is '$(key Name)'"
exec_program=$(key Exec)
exec_program=${exec_program%% *}
[ -x "$usr/bin/$exec_program" ] || fail "the entry starts '$exec_program', which is not installed"
icon=$(key Icon)
[ "$icon" = "$id" ] || fail "the entry's icon is '$icon', not the app's id"

# The icon: the SVG, and a PNG of each size at exactly that size.
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # Width and height: the first two fields of the IHDR chunk, big-endian.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# The metainfo, which launches the entry above.
metainfo=$usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo does not validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"

# The owner action the broker asks polkit about.
policy=$usr/share/polkit-1/actions/$id.policy
[ -f "$policy" ] || fail "no polkit policy"
grep -q "<action id=\"$id.owner\">" "$policy" || fail "the policy has no action $id.owner"

# The server's user unit runs the installed broker in service mode.
unit=$usr/lib/systemd/user/$id.server.service
[ -f "$unit" ] || fail "no systemd user unit $id.server.service"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_start" = "/usr/bin/ostrel-broker --service" ] || fail "the unit runs '$exec_start'"
grep -qx "WantedBy=default.target" "$unit" || fail "the unit cannot be enabled for the login"

# A desktop matches a window to its entry by the window's class: start the
# installed app on a virtual X server and read its window's class.
home=$dest/home
mkdir -p "$home"
window=$(
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state \
  DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    "$1" 2>/dev/null &
    app=$!
    line=""
    # Up to 60 seconds for the window to be mapped.
    for _ in $(seq 300); do
      line=$(xwininfo -root -children | grep -F "\"Ostrel\": (" || true)
      [ -n "$line" ] && break
      kill -0 "$app" 2>/dev/null || break
      sleep 0.2
    done
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    echo "$line"' bash "$usr/bin/ostrel"
)
[ -n "$window" ] || fail "the installed app showed no window named Ostrel"
# xwininfo: 0x200003 "Ostrel": ("ostrel" "Ostrel")  1360x860+0+0  +0+0
window_class=$(sed -n 's/.*("[^"]*" "\([^"]*\)").*/\1/p' <<<"$window")
[ "$window_class" = "$(key StartupWMClass)" ] ||
  fail "the window's class is '$window_class', the entry's StartupWMClass '$(key StartupWMClass)'"

echo "installed files, desktop entry, icons, metainfo, polkit action and user unit are in place"
