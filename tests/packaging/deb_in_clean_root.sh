#!/usr/bin/env bash
# The Debian package on a fresh Debian 12: a minimal root made by debootstrap
# in a temporary folder, "apt-get install ./korvane_*.deb" there (apt fetches
# the libraries dpkg-shlibdeps named), "korvane --version" and a headless run
# from the installed path, then "apt-get remove --purge" and autoremove, after
# which no file of the root outside dpkg's and apt's own records may differ
# from before the install.
#
# Needs root, debootstrap and access to a Debian mirror; skips (77) without.
# Everything runs in a mount namespace of its own, so the /proc mounted for
# the chroot goes away with it whatever happens.
# Usage: deb_in_clean_root.sh DEB_OR_BUILD_DIR [MIRROR]
#   a build folder is packaged first with "cpack -G DEB"
set -u
# The mirror this machine's apt already uses, unless one is named.
mirror=${2:-$(sed -n 's/^URIs: *\([^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)}
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || { echo "skipped: no Debian mirror in apt's sources; name one as the second argument"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for debootstrap and chroot"; exit 77; }
command -v debootstrap >/dev/null || { echo "skipped: debootstrap is not installed"; exit 77; }
command -v unshare >/dev/null || { echo "skipped: unshare is not installed"; exit 77; }

work=$(mktemp -d)
# --one-file-system: never follow into anything still mounted below.
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root

if [ -d "$1" ]; then
    (cd "$1" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL cpack -G DEB"; exit 1; }
    deb=$(ls "$work"/package/korvane_*.deb)
else
    deb=$(realpath "$1")
fi

if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -5 "$work/debootstrap.log"
    echo "skipped: debootstrap could not make a Debian 12 root from $mirror"
    exit 77
fi
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

cat >"$root/tmp/check.sh" <<'INSIDE'
#!/bin/sh
# Runs inside the fresh root.
set -u
name=$1
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
# Every file and link of the system, less what apt and dpkg keep about what
# they did, logs and caches.
files() {
    find / -xdev \( -path /proc -o -path /tmp -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache \
        -o -path /var/log \) -prune -o \( -type f -o -type l \) -print | sort
}
apt-get update -qq || { echo "FAIL apt-get update"; exit 1; }
files >/tmp/before
apt-get install -y -qq "/tmp/$name" >/tmp/install.log 2>&1 || { tail -20 /tmp/install.log; echo "FAIL apt-get install"; exit 1; }
dpkg -L korvane | sort >/tmp/owned
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' korvane), with $(grep -c '^Setting up' /tmp/install.log) packages set up"
[ "$(command -v korvane)" = /usr/bin/korvane ] || fail "korvane is not /usr/bin/korvane: $(command -v korvane)"
version=$(/usr/bin/korvane --version) || fail "korvane --version failed"
echo "korvane --version: $version"
# Headless to the network alone: UDP to the discard port, every sentence echoed.
/usr/bin/korvane --headless --udp 127.0.0.1:9 --count 2 --interval 100 --echo >/tmp/echo 2>/tmp/err
status=$?
[ "$status" -eq 0 ] || fail "the headless run ended with $status: $(cat /tmp/err)"
sentences=$(grep -c '^[$]GP' /tmp/echo)
[ "$sentences" -eq 10 ] || fail "the headless run echoed $sentences sentences, expected 10"
echo "headless run: status $status, $sentences sentences echoed, first: $(head -1 /tmp/echo)"
[ -f /usr/share/applications/org.korvane.Korvane.desktop ] || fail "no desktop entry"
apt-get remove --purge -y -qq korvane >/tmp/remove.log 2>&1 || fail "apt-get remove --purge korvane"
apt-get autoremove --purge -y -qq >>/tmp/remove.log 2>&1 || fail "apt-get autoremove --purge"
# Every file the package put there is gone, and so is every folder that
# was its alone (the shared ones, /usr/share/icons/... and the like, stay).
while read -r path; do
    if [ -d "$path" ]; then
        case $path in *korvane*) fail "its folder $path is still there" ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "its file $path is still there"
    fi
done </tmp/owned
# Nothing else changed either, but for what the libraries' own maintainer
# scripts leave by design: a system user added by dbus (with the backups of
# the user files that makes), the machine id, /etc/mtab and the run-time
# folders under /run.
files >/tmp/after
diff /tmp/before /tmp/after | grep '^[<>]' >/tmp/changed
grep -vxE '> /etc/(passwd|group|shadow|gshadow)-|> /etc/machine-id|> /etc/mtab|> /run/.*' /tmp/changed >/tmp/left
[ -s /tmp/changed ] && echo "left by the dependencies' maintainer scripts: $(grep -v -x -f /tmp/left /tmp/changed | tr '\n' ' ')"
if [ -s /tmp/left ]; then
    cat /tmp/left
    fail "files differ after the removal (< before the install, > after the removal)"
fi
left=$(find / -xdev -path /proc -prune -o -path /tmp -prune -o -iname '*korvane*' -print)
[ -z "$left" ] || fail "left behind: $left"
dpkg-query -W korvane >/dev/null 2>&1 && fail "dpkg still knows korvane: $(dpkg-query -W -f='${Status}' korvane)"
[ "$failures" -eq 0 ] && echo "removed: nothing of its $(wc -l </tmp/owned) paths left, $(wc -l </tmp/before) files of the root compared"
exit $((failures > 0))
INSIDE
chmod +x "$root/tmp/check.sh"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
unshare --mount --fork sh -c "mount --make-rprivate / && mount -t proc proc '$root/proc' && chroot '$root' /tmp/check.sh '$name'"
