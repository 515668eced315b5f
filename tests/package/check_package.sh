#!/bin/sh
# Builds the Debian package from this build, unpacks it into a scratch root
# with dpkg -x and checks what a station gets: the program folder under
# /opt/calvex, the desktop entries with their icons, the exam session,
# calvextool on the path and running, and the log folder the package's
# postinst sets up.
#
# check_package.sh BUILD_DIR SOURCE_DIR WITH_EDITOR(0|1)
set -eu

build=$1
source=$2
editor=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb=$(ls "$work"/out/calvex_*.deb)
root=$work/root
dpkg -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

# ---- layout ---------------------------------------------------------------
expected="/opt/calvex/calvex
/opt/calvex/calvex-record
/opt/calvex/calvex-session
/opt/calvex/calvex.hlp
/opt/calvex/calvex.ini
/opt/calvex/calvextool
/opt/calvex/lng.ini
/opt/calvex/logo.bmp
/usr/bin/calvextool
/usr/share/applications/calvex.desktop
/usr/share/icons/hicolor/scalable/apps/calvex.svg
/usr/share/wayland-sessions/calvex-ispit.desktop"
if [ "$editor" = 1 ]; then
    expected="$expected
/opt/calvex/calvedit
/usr/share/applications/calvedit.desktop
/usr/share/icons/hicolor/scalable/apps/calvedit.svg"
fi
actual=$(cd "$root" && find . ! -type d ! -path './opt/calvex/tests/*' | sed 's|^\.||' | sort)
expected=$(printf '%s\n' "$expected" | sort)
[ "$actual" = "$expected" ] || fail "files differ from the expected layout:
$(printf '%s\n' "$expected" >"$work/e"; printf '%s\n' "$actual" >"$work/a"; diff "$work/e" "$work/a" || true)"

# The demo tests, byte for byte, with their pictures.
(cd "$source/content/tests" && find . -type f | sort) >"$work/tests.src"
(cd "$root/opt/calvex/tests" && find . -type f | sort) >"$work/tests.pkg"
cmp -s "$work/tests.src" "$work/tests.pkg" || fail "demo tests differ: $(diff "$work/tests.src" "$work/tests.pkg")"
for f in calvex.hlp calvex.ini lng.ini logo.bmp tests/geografija.tst; do
    cmp -s "$source/content/$f" "$root/opt/calvex/$f" || fail "/opt/calvex/$f is not the shipped $f"
done

# Owned by root; programs executable, everything else read-only for users.
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 } END { exit bad }' >&2 ||
    status=1
for p in calvex calvex-record calvex-session calvextool $([ "$editor" = 1 ] && echo calvedit); do
    [ "$(stat -c %a "$root/opt/calvex/$p")" = 755 ] || fail "/opt/calvex/$p is not mode 755"
done
[ "$(stat -c %a "$root/opt/calvex/calvex.ini")" = 644 ] || fail "calvex.ini is not mode 644"

# ---- desktop entries --------------------------------------------------------
entry() {  # NAME KEY VALUE
    grep -qx "$2=$3" "$root/usr/share/applications/$1.desktop" ||
        fail "$1.desktop lacks $2=$3"
}
for app in calvex $([ "$editor" = 1 ] && echo calvedit); do
    entry "$app" Type Application
    entry "$app" Exec "/opt/calvex/$app"
    entry "$app" Icon "$app"
    [ -x "$root/opt/calvex/$app" ] || fail "$app.desktop starts a missing program"
    grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" || fail "$app.svg is no picture"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "$app.desktop is not valid"
    fi
done

# ---- the exam session -------------------------------------------------------
session=$root/usr/share/wayland-sessions/calvex-ispit.desktop
for kv in "Type=Application" "Name=Calvex – ispit" "Exec=/opt/calvex/calvex-session"; do
    grep -qx "$kv" "$session" || fail "calvex-ispit.desktop lacks $kv"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$session" || fail "calvex-ispit.desktop is not valid"
fi
sh -n "$root/opt/calvex/calvex-session" || fail "calvex-session does not parse"
# The launcher, with a cage that only records how it was started: the station
# beside it alone, on Qt's Wayland plugin, console switching not allowed (-s).
mkdir -p "$work/cage"
printf '#!/bin/sh\necho "$QT_QPA_PLATFORM $*" >"%s/cage/call"\n' "$work" >"$work/cage/cage"
chmod +x "$work/cage/cage"
PATH="$work/cage:$PATH" "$root/opt/calvex/calvex-session" || fail "calvex-session failed"
call=$(cat "$work/cage/call" 2>/dev/null)
[ "$call" = "wayland -d -- $(readlink -f "$root/opt/calvex")/calvex" ] ||
    fail "calvex-session started cage as '$call'"

# ---- calvextool on the path -------------------------------------------------
link=$(readlink "$root/usr/bin/calvextool")
[ "$link" = /opt/calvex/calvextool ] || fail "/usr/bin/calvextool points at '$link'"
tool="$root$link"
value=$("$tool" ini "$root/opt/calvex/calvex.ini" General BackColor) || fail "calvextool ini failed"
[ "$value" = default ] || fail "calvextool ini read '$value'"
shown=$("$tool" show "$root/opt/calvex/tests/geografija.tst") || fail "calvextool show failed"
printf '%s\n' "$shown" | grep -q 'Geografija Evrope' || fail "calvextool show: $shown"
"$tool" imginfo "$root/opt/calvex/logo.bmp" | grep -q '400' || fail "calvextool imginfo on the logo"

# ---- control: settings kept on upgrade, dependencies, scripts ---------------
grep -qx /opt/calvex/calvex.ini "$work/control/conffiles" || fail "calvex.ini is no conffile"
grep -qx /opt/calvex/lng.ini "$work/control/conffiles" || fail "lng.ini is no conffile"
depends=$(sed -n 's/^Depends: //p' "$work/control/control")
for d in passwd acl libqt6widgets6 cage xwayland qt6-wayland libssl3; do
    printf '%s\n' "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
done
for s in postinst postrm; do
    sh -n "$work/control/$s" || fail "$s does not parse"
done

# ---- the log folder postinst makes -----------------------------------------
# Run against a scratch root; the user and group database is left alone
# (getent, groupadd and chown only record what they were asked).
fake=$work/fake
mkdir -p "$fake" "$work/sys"
for cmd in getent groupadd chown dpkg-statoverride; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n[ %s != getent ] && [ "%s $1" != "dpkg-statoverride --list" ]\n' "$cmd" "$work" "$cmd" "$cmd" >"$fake/$cmd"
    chmod +x "$fake/$cmd"
done
# setfacl as the system has it; without it, one that fails, which postinst
# must survive.
if ! command -v setfacl >/dev/null 2>&1; then
    printf '#!/bin/sh\nexit 1\n' >"$fake/setfacl"
    chmod +x "$fake/setfacl"
fi
if ! DPKG_ROOT="$work/sys" PATH="$fake:$PATH" sh "$work/control/postinst" configure 2>"$work/postinst.err"; then
    fail "postinst failed: $(cat "$work/postinst.err")"
fi
logs="$work/sys$(sed -n 's/^LOGS="${DPKG_ROOT:-}\(.*\)"$/\1/p' "$work/control/postinst")"
[ -d "$logs" ] || fail "postinst made no log folder"
[ "$(stat -c %a "$logs" 2>/dev/null)" = 2770 ] || fail "log folder mode is $(stat -c %a "$logs" 2>/dev/null)"
grep -qx 'groupadd --system calvex' "$work/calls" || fail "postinst did not add the group calvex"
grep -qx 'groupadd --system calvex-rec' "$work/calls" || fail "postinst did not add the group calvex-rec"
grep -qx 'dpkg-statoverride --update --add root calvex-rec 2755 /opt/calvex/calvex-record' "$work/calls" ||
    fail "postinst did not make calvex-record setgid calvex-rec"
grep -q "^chown root:calvex-rec $logs\$" "$work/calls" || fail "postinst did not give the folder to root:calvex-rec"
[ "$(stat -c %a "$logs/results.csv" 2>/dev/null)" = 660 ] ||
    fail "results table mode is $(stat -c %a "$logs/results.csv" 2>/dev/null), not 660"
grep -q "^chown root:calvex-rec $logs/results.csv\$" "$work/calls" ||
    fail "postinst did not give the results table to root:calvex-rec"

# An examinee (not root, not in the groups) can neither add a file to the
# log folder, nor list it, nor read, add to or empty the results table: only
# calvex-record writes there (its own tests run it as another user).
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
    chmod 711 "$work" "$work/sys" "$work/sys/var" "$work/sys/var/opt" "$(dirname "$logs")"
    as_pupil() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    as_pupil sh -c "echo rezultat > '$logs/Ana 010224 080000.log'" 2>/dev/null && fail "an examinee can write a log"
    as_pupil ls "$logs" >/dev/null 2>&1 && fail "an examinee can list the log folder"
    as_pupil sh -c "echo red >> '$logs/results.csv'" 2>/dev/null && fail "an examinee can add to the results table"
    as_pupil sh -c ": > '$logs/results.csv'" 2>/dev/null && fail "an examinee can empty the results table"
    as_pupil cat "$logs/results.csv" >/dev/null 2>&1 && fail "an examinee can read the results table"
else
    echo "note: the examinee's view not checked (needs root and setpriv)"
fi

[ $status = 0 ] && echo "package $(basename "$deb") checked"
exit $status
