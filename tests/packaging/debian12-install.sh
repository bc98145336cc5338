#!/usr/bin/env bash
# Makes the Debian package with `cpack -G DEB` in a build folder, installs it
# in a fresh Debian 12 tree made by debootstrap (apt brings its dependencies),
# and runs the programs there: songhound --help and --version with no display,
# the main window on the offscreen platform until its first paint, and
# songhound-cli --version, find and find -0 on a song written there.
#
#   sudo tests/packaging/debian12-install.sh [BUILD-FOLDER]   (default: build)
#
# Needs root (debootstrap, chroot) and the network to Debian's packages
# (DEBIAN_MIRROR, default http://deb.debian.org/debian). KEEP_TREE=1 keeps
# the tree (its path is printed). Not run by ./test.sh: it takes minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root: debootstrap and chroot need it." >&2
  exit 2
fi
[ -f "$build/CPackConfig.cmake" ] || { echo "No CPackConfig.cmake in $build: build first (./test.sh)." >&2; exit 2; }
for tool in debootstrap dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "Installing debootstrap and dpkg-dev"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap dpkg-dev
    break
  fi
done

step() { printf '\n== %s\n' "$*"; }

step "cpack -G DEB in $build"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/songhound_*.deb | head -n 1)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

tree=$(mktemp -d /var/tmp/songhound-debian12.XXXXXX)
mounted=0
cleanup() {
  if [ "$mounted" = 1 ]; then umount "$tree/proc" || true; fi
  if [ "${KEEP_TREE:-0}" = 1 ]; then echo "Tree kept: $tree"; else rm -rf --one-file-system "$tree"; fi
}
trap cleanup EXIT

step "debootstrap --variant=minbase bookworm $tree $mirror"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$tree" "$mirror" >"$tree.log" 2>&1 || {
  tail -n 20 "$tree.log" >&2; exit 1; }
rm -f "$tree.log"
echo "made in $(( $(date +%s) - start )) s"

mount -t proc proc "$tree/proc"
mounted=1
cp /etc/resolv.conf "$tree/etc/resolv.conf"
cp "$deb" "$tree/tmp/"
mkdir -m 700 "$tree/run/user-root"
in_tree() {
  chroot "$tree" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    XDG_RUNTIME_DIR=/run/user-root "$@"
}
apt_quiet=(-o APT::Sandbox::User=root -o Dpkg::Use-Pty=0)

step "apt-get install ./$(basename "$deb") (no recommended packages)"
in_tree apt-get "${apt_quiet[@]}" update -qq
in_tree env DEBIAN_FRONTEND=noninteractive apt-get "${apt_quiet[@]}" install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" >/dev/null
in_tree dpkg-query -W -f='${Package} ${Version} ${Status}\n' songhound

failures=0
check() { # check NAME EXPECTED-EXIT COMMAND...: runs it in the tree, shows what it printed
  local name=$1 expected=$2; shift 2
  local code=0 out
  out=$(in_tree "$@" 2>&1) || code=$?
  printf '%s\n' "$out" | sed 's/^/    /' | head -n 12
  if [ "$code" = "$expected" ]; then echo "ok: $name (exit $code)"; else
    echo "FAILED: $name (exit $code, expected $expected)"; failures=$((failures + 1)); fi
}

step "the programs"
check "songhound --version, no display" 0 songhound --version
check "songhound --help, no display" 0 songhound --help
check "songhound-cli --version" 0 songhound-cli --version
check "songhound-cli find --help" 0 songhound-cli find --help
mkdir -p "$tree/root/Music/Queen" "$tree/root/home"
cp tests/fixtures/mp3/m1-l3-cbr-joint.mp3 "$tree/root/Music/Queen/Bohemian Rhapsody.mp3"
printf x >"$tree/root/Music/Queen/Line
Break.mp3"
check "songhound-cli find bo+rhap" 0 songhound-cli find --no-cache bo+rhap /root/Music
check "songhound-cli find -0" 0 sh -c 'songhound-cli find -0 --no-cache .mp3 /root/Music | od -c | tail -n 3'
check "songhound-cli info" 0 songhound-cli info "/root/Music/Queen/Bohemian Rhapsody.mp3"
touch "$tree/root/home/.welcomed"
check "songhound shows its window (offscreen) and ends after the first paint" 0 \
  env SONGHOUND_HOME=/root/home QT_QPA_PLATFORM=offscreen SONGHOUND_EXIT_AFTER_SHOWN=1 \
  timeout 60 songhound
check "man page, completion and AppStream entry installed" 0 sh -c \
  'ls /usr/share/man/man1/songhound.1 /usr/share/man/man1/songhound-cli.1 /usr/share/bash-completion/completions/songhound-cli /usr/share/metainfo/*.metainfo.xml /usr/share/applications/*.desktop'

step "result"
if [ "$failures" = 0 ]; then echo "All checks passed in a fresh Debian 12 tree."; else
  echo "$failures check(s) failed."; exit 1; fi
