#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from this build, unpacks it into a scratch root
# with dpkg -x and checks what a station gets: the programs under
# /opt/calvex with the privileged result writer, the settings in /etc/opt/calvex as configuration files, the
# desktop entries with their icons, the exam session, the programs on the
# path with their
# manual pages, the documentation with the demo tests as examples, hardened
# programs, and the folders the package's postinst sets up (tests, logs),
# including an upgrade from the package that kept everything in /opt/calvex.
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
programs="calvex calvextool $([ "$editor" = 1 ] && echo calvedit)"
# The result writer is no program a person starts: not on the path, no page.
binaries="$programs calvex-record"

# ---- layout ---------------------------------------------------------------
expected="/etc/opt/calvex/calvex.ini
/etc/opt/calvex/lng.ini
/etc/opt/calvex/logo.bmp
/opt/calvex/calvex-record
/opt/calvex/calvex-session
/opt/calvex/calvex.hlp
/usr/share/applications/calvex.desktop
/usr/share/doc/calvex/README.md
/usr/share/doc/calvex/changelog.Debian.gz
/usr/share/doc/calvex/copyright
/usr/share/icons/hicolor/scalable/apps/calvex.svg
/usr/share/wayland-sessions/calvex-ispit.desktop"
for p in $programs; do
    expected="$expected
/opt/calvex/$p
/usr/bin/$p
/usr/share/man/man1/$p.1.gz"
done
if [ "$editor" = 1 ]; then
    expected="$expected
/usr/share/applications/calvedit.desktop
/usr/share/icons/hicolor/scalable/apps/calvedit.svg
/usr/share/mime/packages/calvex-test.xml"
fi
actual=$(cd "$root" && find . ! -type d ! -path './usr/share/doc/calvex/examples/*' | sed 's|^\.||' | sort)
expected=$(printf '%s\n' "$expected" | sort)
[ "$actual" = "$expected" ] || fail "files differ from the expected layout:
$(printf '%s\n' "$expected" >"$work/e"; printf '%s\n' "$actual" >"$work/a"; diff "$work/e" "$work/a" || true)"

# The demo tests and the question banks are examples, byte for byte; the
# package brings no tests into any folder a station reads.
examples=$root/usr/share/doc/calvex/examples
for dir in tests import; do
    (cd "$source/content/$dir" && find . -type f | sort) >"$work/$dir.src"
    (cd "$examples/$dir" && find . -type f | sort) >"$work/$dir.pkg"
    cmp -s "$work/$dir.src" "$work/$dir.pkg" || fail "examples/$dir differ: $(diff "$work/$dir.src" "$work/$dir.pkg")"
done
cmp -s "$source/content/tests/geografija.tst" "$examples/tests/geografija.tst" || fail "the example geografija.tst is not the shipped one"
for f in calvex.ini lng.ini logo.bmp; do
    cmp -s "$source/content/$f" "$root/etc/opt/calvex/$f" || fail "/etc/opt/calvex/$f is not the shipped $f"
done
cmp -s "$source/content/calvex.hlp" "$root/opt/calvex/calvex.hlp" || fail "/opt/calvex/calvex.hlp is not the shipped help"

# Owned by root; programs executable, everything else read-only for users.
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 } END { exit bad }' >&2 ||
    status=1
for p in $programs; do
    [ "$(stat -c %a "$root/opt/calvex/$p")" = 755 ] || fail "/opt/calvex/$p is not mode 755"
    link=$(readlink "$root/usr/bin/$p")
    [ "$link" = "/opt/calvex/$p" ] || fail "/usr/bin/$p points at '$link'"
done
# calvex-record is made setgid by dpkg-statoverride in postinst, not in the
# package's own file list.
for p in calvex-record calvex-session; do
    [ "$(stat -c %a "$root/opt/calvex/$p")" = 755 ] || fail "/opt/calvex/$p is not mode 755"
done
[ "$(stat -c %a "$root/etc/opt/calvex/calvex.ini")" = 644 ] || fail "calvex.ini is not mode 644"

# ---- documentation ----------------------------------------------------------
doc=$root/usr/share/doc/calvex
cmp -s "$source/README.md" "$doc/README.md" || fail "README.md is not the project's"
# The copyright file in the machine-readable form, naming the licence whose
# text Debian keeps.
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$doc/copyright" || fail "copyright names no GPL-3+ licence"
grep -q '/usr/share/common-licenses/GPL-3' "$doc/copyright" || fail "copyright does not point at the licence text"
grep -q 'version 3 of the License, or$' "$doc/copyright" || fail "copyright lacks the or-later grant"
head -1 "$source/LICENSE" | grep -q 'GNU GENERAL PUBLIC LICENSE' || fail "LICENSE is not the GPL"
# The changelog reads as Debian's and its newest entry is this package.
version=$(sed -n 's/^Version: //p' "$work/control/control")
zcat "$doc/changelog.Debian.gz" >"$work/changelog" || fail "changelog.Debian.gz is not gzip"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) || fail "the changelog does not parse: $logged"
[ "$logged" = "$version" ] || fail "the changelog's newest entry is $logged, the package $version"
# A manual page for each program on the path.
for p in $programs; do
    page=$root/usr/share/man/man1/$p.1.gz
    zcat "$page" >"$work/$p.1" 2>/dev/null || { fail "$p.1.gz is not gzip"; continue; }
    upper=$(printf '%s' "$p" | tr a-z A-Z)
    grep -q "^\.TH $upper 1 " "$work/$p.1" || fail "$p.1 has no .TH $upper 1 line"
    for section in NAME SYNOPSIS DESCRIPTION; do
        grep -q "^\.SH $section" "$work/$p.1" || fail "$p.1 has no $section section"
    done
    if command -v man >/dev/null 2>&1; then
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
            fail "man cannot format $p.1: $warnings"
        [ -z "$warnings" ] || fail "$p.1: $warnings"
    fi
done

# ---- hardened programs --------------------------------------------------------
# What hardening-check looks for, read with binutils: PIE, full RELRO
# (GNU_RELRO and BIND_NOW), the stack protector; and no .comment section.
for p in $binaries; do
    bin=$root/opt/calvex/$p
    readelf -W -h "$bin" | grep -q 'Type:.*DYN' || fail "$p is not position independent"
    readelf -W -d "$bin" | grep -q 'FLAGS_1.*PIE' || fail "$p is not marked PIE"
    readelf -W -l "$bin" | grep -q GNU_RELRO || fail "$p has no read-only relocations"
    readelf -W -d "$bin" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$p does not bind at once"
    readelf -W --dyn-syms "$bin" | grep -q __stack_chk_fail || fail "$p is not stack protected"
    readelf -W -S "$bin" | grep -q '\.comment' && fail "$p keeps its .comment section"
    readelf -W -S "$bin" | grep -q '\.debug_info' && fail "$p is not stripped"
done
# _FORTIFY_SOURCE leaves a mark only where a buffer's size is known when
# compiling; it is checked where it is set: every compile of this build.
if [ -f "$build/build.ninja" ]; then
    unfortified=$(awk '/^build .*\.cpp\.o: CXX_COMPILER/ { object = $2 }
                       /^  FLAGS = / && object != "" { if ($0 !~ /-D_FORTIFY_SOURCE=2/) print object; object = "" }' \
                  "$build/build.ninja" | grep -v '^tests/\|^bench/\|^fuzz/' || true)
    [ -z "$unfortified" ] || fail "compiled without _FORTIFY_SOURCE=2: $(echo $unfortified)"
fi

# ---- desktop entries --------------------------------------------------------
entry() {  # NAME KEY VALUE
    grep -qx "$2=$3" "$root/usr/share/applications/$1.desktop" ||
        fail "$1.desktop lacks $2=$3"
}
for app in calvex $([ "$editor" = 1 ] && echo calvedit); do
    entry "$app" Type Application
    entry "$app" Exec "/opt/calvex/$app$([ "$app" = calvedit ] && echo ' %f')"
    entry "$app" Icon "$app"
    # Started in the program folder, a file dialog would open where no save succeeds.
    grep -q '^Path=' "$root/usr/share/applications/$app.desktop" && fail "$app.desktop starts it in a fixed folder"
    [ -x "$root/opt/calvex/$app" ] || fail "$app.desktop starts a missing program"
    grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" || fail "$app.svg is no picture"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "$app.desktop is not valid"
    fi
done

# Test files are a type of their own, which the editor opens.
if [ "$editor" = 1 ]; then
    entry calvedit MimeType "application/x-calvex-test;"
    mime=$root/usr/share/mime/packages/calvex-test.xml
    grep -q '<mime-type type="application/x-calvex-test">' "$mime" && grep -q '<glob pattern="\*.tst"/>' "$mime" ||
        fail "calvex-test.xml does not name *.tst files"
    if command -v xmllint >/dev/null 2>&1; then
        xmllint --noout "$mime" || fail "calvex-test.xml is not well-formed"
    fi
fi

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

# ---- calvextool runs --------------------------------------------------------
tool=$root/opt/calvex/calvextool
value=$("$tool" ini "$root/etc/opt/calvex/calvex.ini" General BackColor) || fail "calvextool ini failed"
[ "$value" = default ] || fail "calvextool ini read '$value'"
shown=$("$tool" show "$examples/tests/geografija.tst") || fail "calvextool show failed"
printf '%s\n' "$shown" | grep -q 'Geografija Evrope' || fail "calvextool show: $shown"
"$tool" imginfo "$root/etc/opt/calvex/logo.bmp" | grep -q '400' || fail "calvextool imginfo on the logo"

# ---- control: settings kept on upgrade, dependencies, scripts ---------------
printf '%s\n' /etc/opt/calvex/calvex.ini /etc/opt/calvex/lng.ini /etc/opt/calvex/logo.bmp >"$work/conffiles"
cmp -s "$work/conffiles" "$work/control/conffiles" ||
    fail "conffiles: $(cat "$work/control/conffiles")"
depends=$(sed -n 's/^Depends: //p' "$work/control/control")
for d in passwd acl libqt6widgets6 cage xwayland qt6-wayland libssl3; do
    printf '%s\n' "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
done
for s in preinst postinst postrm; do
    sh -n "$work/control/$s" || fail "$s does not parse"
done

# ---- the folders postinst makes ---------------------------------------------
# Run against a scratch root. The user and group database is left alone:
# getent, groupadd and dpkg-statoverride only record what they were asked
# (no group is there yet, nothing is overridden). chown, chgrp and setfacl
# record it too and, as root, do it with the groups played by numbers of
# their own: calvex (the teachers) by 64999, calvex-rec (the result
# writer's) by 64998. dpkg's database answers for a package 1.2.005 that had
# its settings in the program folder, unedited.
teachers=64999
writers=64998
fake=$work/fake
sys=$work/sys
mkdir -p "$fake" "$sys"
for cmd in getent groupadd dpkg-statoverride; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n[ %s != getent ] && [ "%s $1" != "dpkg-statoverride --list" ]\n' \
        "$cmd" "$work" "$cmd" "$cmd" >"$fake/$cmd"
    chmod +x "$fake/$cmd"
done
for cmd in chown chgrp setfacl; do
    real=$(command -v "$cmd" || true)
    cat >"$fake/$cmd" <<EOF
#!/bin/sh
echo "$cmd \$*" >>"$work/calls"
# Without setfacl, one that fails, which postinst must survive.
[ -n "$real" ] || exit 1
[ $cmd = setfacl ] || [ "\$(id -u)" = 0 ] || exit 0
n=\$#
for a; do
    set -- "\$@" "\$(printf '%s\n' "\$a" | sed -e 's/^\(root:\)\{0,1\}calvex-rec\$/\1$writers/' \\
        -e 's/^\(root:\)\{0,1\}calvex\$/\1$teachers/' -e 's/g:calvex-rec:/g:$writers:/g' -e 's/g:calvex:/g:$teachers:/g')"
done
shift \$n
exec "$real" "\$@"
EOF
    chmod +x "$fake/$cmd"
done
shipped_ini=$(md5sum <"$source/content/calvex.ini" | cut -d' ' -f1)
shipped_lng=$(md5sum <"$source/content/lng.ini" | cut -d' ' -f1)
cat >"$fake/dpkg-query" <<EOF
#!/bin/sh
case "\$1" in
-L) printf '%s\n' /opt/calvex/calvex.ini /opt/calvex/lng.ini ;;
-W) printf ' %s %s\n' /opt/calvex/calvex.ini $shipped_ini /opt/calvex/lng.ini $shipped_lng ;;
esac
EOF
chmod +x "$fake/dpkg-query"
maint() {  # SCRIPT ARGS...
    script=$1
    shift
    DPKG_ROOT="$sys" DPKG_MAINTSCRIPT_NAME=$script DPKG_MAINTSCRIPT_PACKAGE=calvex PATH="$fake:$PATH" \
        sh "$work/control/$script" "$@" >>"$work/maint.out" 2>>"$work/maint.err" || fail "$script $* failed: $(cat "$work/maint.err")"
}

# An upgrade from 1.2.005: the school edited calvex.ini, left lng.ini as it
# came, and added a test of its own (with pictures) next to the demo tests,
# one of whose names the new tests folder already holds.
mkdir -p "$sys/opt/calvex/tests/moj_files" "$sys/var/opt/calvex/tests"
{ cat "$source/content/calvex.ini"; printf 'Password=tajna\r\n'; } >"$sys/opt/calvex/calvex.ini"
cp "$source/content/lng.ini" "$sys/opt/calvex/lng.ini"
echo moj >"$sys/opt/calvex/tests/moj.tst"
echo slika >"$sys/opt/calvex/tests/moj_files/slika.jpg"
echo stari >"$sys/opt/calvex/tests/isti.tst"
echo novi >"$sys/var/opt/calvex/tests/isti.tst"
maint preinst upgrade 1.2.005
cp -r "$root/etc" "$sys/"  # dpkg unpacks the new files
maint postinst configure 1.2.005
grep -q 'Password=tajna' "$sys/etc/opt/calvex/calvex.ini" || fail "the edited calvex.ini was not kept in /etc/opt/calvex"
cmp -s "$source/content/calvex.ini" "$sys/etc/opt/calvex/calvex.ini.dpkg-new" ||
    fail "the new calvex.ini is not kept aside as calvex.ini.dpkg-new"
cmp -s "$source/content/lng.ini" "$sys/etc/opt/calvex/lng.ini" || fail "lng.ini is not the shipped one"
leftover=$(cd "$sys/opt/calvex" && ls -A | grep -v '^tests$' || true)
[ -z "$leftover" ] || fail "settings left in the program folder: $leftover"
tests=$sys/var/opt/calvex/tests
[ "$(cat "$tests/moj.tst" 2>/dev/null)" = moj ] && [ -f "$tests/moj_files/slika.jpg" ] ||
    fail "the school's own test did not move to the tests folder"
[ "$(cat "$tests/isti.tst")" = novi ] || fail "a test in the tests folder was replaced"
[ "$(cat "$sys/opt/calvex/tests/isti.tst" 2>/dev/null)" = stari ] || fail "a test that could not move was lost"
grep -q "^chgrp -h calvex $sys/opt/calvex/tests/moj.tst" "$work/calls" || fail "a moved test was not given to the group"

# A fresh install: the tests folder is made for the teachers, the log folder
# and the results table for the result writer alone.
rm -rf "$sys/var/opt/calvex/tests"
maint postinst configure
logs="$sys$(sed -n 's/^LOGS="${DPKG_ROOT:-}\(.*\)"$/\1/p' "$work/control/postinst")"
[ "$tests" = "$sys$(sed -n 's/^TESTS="${DPKG_ROOT:-}\(.*\)"$/\1/p' "$work/control/postinst")" ] ||
    fail "postinst makes its tests folder elsewhere"
[ -d "$logs" ] || fail "postinst made no log folder"
[ "$(stat -c %a "$logs" 2>/dev/null)" = 2770 ] || fail "log folder mode is $(stat -c %a "$logs" 2>/dev/null), not 2770"
[ "$(stat -c %a "$tests" 2>/dev/null)" = 2775 ] || fail "tests folder mode is $(stat -c %a "$tests" 2>/dev/null), not 2775"
[ "$(stat -c %a "$logs/results.csv" 2>/dev/null)" = 660 ] ||
    fail "results table mode is $(stat -c %a "$logs/results.csv" 2>/dev/null), not 660"
grep -qx 'groupadd --system calvex' "$work/calls" || fail "postinst did not add the group calvex"
grep -qx 'groupadd --system calvex-rec' "$work/calls" || fail "postinst did not add the group calvex-rec"
grep -qx 'dpkg-statoverride --update --add root calvex-rec 2755 /opt/calvex/calvex-record' "$work/calls" ||
    fail "postinst did not make calvex-record setgid calvex-rec"
grep -q "^chown root:calvex-rec $logs\$" "$work/calls" || fail "postinst did not give the log folder to root:calvex-rec"
grep -q "^chown root:calvex-rec $logs/results.csv\$" "$work/calls" ||
    fail "postinst did not give the results table to root:calvex-rec"
grep -q "^chown root:calvex $tests\$" "$work/calls" || fail "postinst did not give the tests folder to root:calvex"
maint postrm purge
[ -d "$tests" ] && fail "purge left the empty tests folder"
[ -d "$logs" ] && fail "purge left the empty log folder"
grep -qx 'dpkg-statoverride --remove /opt/calvex/calvex-record' "$work/calls" ||
    fail "purge left calvex-record's override"
maint postinst configure

# As other users, with the groups as postinst gave them:
# - an examinee (not root, in neither group) can neither add a file to the
#   log folder, nor list it, nor read, change or remove a log, nor read, add
#   to or empty the results table;
# - the result writer's group (which calvex-record runs as) adds logs and rows;
# - a teacher (group calvex) lists the log folder and reads every log and the
#   table but changes nothing there, and saves a test that every other
#   teacher may change and every station may read, but no examinee may change.
if [ "$(id -u)" = 0 ] && command -v setfacl >/dev/null 2>&1 && command -v setpriv >/dev/null 2>&1 &&
   getfacl -n "$logs" 2>/dev/null | grep -q "^default:group:$teachers:r-x"; then
    chmod 711 "$work" "$sys" "$sys/var" "$sys/var/opt" "$(dirname "$logs")"
    log="$logs/Ana 010224 080000.log"
    as_pupil() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    as_writer() { setpriv --reuid=65534 --regid="$writers" --clear-groups sh -c "umask 027; $1"; }
    as_teacher() { setpriv --reuid="$1" --regid="$1" --groups="$teachers" sh -c "umask 077; $2"; }

    as_pupil sh -c "echo rezultat > '$log'" 2>/dev/null && fail "an examinee can write a log"
    as_writer "echo rezultat > '$log' && echo red >> '$logs/results.csv'" || fail "the result writer's group cannot record"
    as_pupil ls "$logs" >/dev/null 2>&1 && fail "an examinee can list the log folder"
    as_pupil cat "$log" >/dev/null 2>&1 && fail "an examinee can read a log"
    as_pupil sh -c ": > '$log'" 2>/dev/null && fail "an examinee can empty a log"
    as_pupil rm -f "$log" 2>/dev/null || true
    [ -f "$log" ] || fail "an examinee can remove a log"
    as_pupil sh -c "echo red >> '$logs/results.csv'" 2>/dev/null && fail "an examinee can add to the results table"
    as_pupil sh -c ": > '$logs/results.csv'" 2>/dev/null && fail "an examinee can empty the results table"
    as_pupil cat "$logs/results.csv" >/dev/null 2>&1 && fail "an examinee can read the results table"

    as_teacher 64990 "ls '$logs' | grep -q 'Ana 010224' && cat '$log' '$logs/results.csv' >/dev/null" ||
        fail "a teacher cannot read the logs and the results table"
    as_teacher 64990 "echo x >> '$log'" 2>/dev/null && fail "a teacher can change a log"
    as_teacher 64990 "echo x >> '$logs/results.csv'" 2>/dev/null && fail "a teacher can add to the results table"
    as_teacher 64990 "echo x > '$logs/novi.log'" 2>/dev/null && fail "a teacher can add a log"
    [ "$(cat "$logs/results.csv")" = red ] || fail "the results table changed: $(cat "$logs/results.csv")"

    as_teacher 64990 "mkdir '$tests/hemija_files' && echo v1 > '$tests/hemija.tst' && echo p > '$tests/hemija_files/a.jpg'" ||
        fail "a teacher cannot save a test"
    [ "$(stat -c %g "$tests/hemija.tst")" = "$teachers" ] || fail "a saved test does not belong to the group"
    [ "$(stat -c %a "$tests/hemija.tst")" = 664 ] || fail "a saved test is mode $(stat -c %a "$tests/hemija.tst"), not 664"
    [ "$(stat -c %a "$tests/hemija_files")" = 2775 ] || fail "a picture folder is mode $(stat -c %a "$tests/hemija_files")"
    as_teacher 64991 "echo v2 > '$tests/hemija.tst' && echo q > '$tests/hemija_files/b.jpg' && rm '$tests/hemija_files/a.jpg'" ||
        fail "another teacher cannot change a test"
    as_pupil cat "$tests/hemija.tst" >/dev/null || fail "an examinee's station cannot read a test"
    as_pupil sh -c "echo x > '$tests/hemija.tst'" 2>/dev/null && fail "an examinee can change a test"
    as_pupil sh -c "echo x > '$tests/novi.tst'" 2>/dev/null && fail "an examinee can add a test"
    as_pupil rm -f "$tests/hemija_files/b.jpg" 2>/dev/null || true
    [ -f "$tests/hemija_files/b.jpg" ] || fail "an examinee can remove a picture"
else
    echo "note: folder modes not checked as other users (needs root, ACLs, setfacl and setpriv)"
fi

[ $status = 0 ] && echo "package $(basename "$deb") checked"
exit $status
