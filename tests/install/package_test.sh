#!/usr/bin/env bash
# The Debian package as cpack -G DEB makes it in the build folder, made into a
# temporary folder and inspected, not installed: one package of this version
# with the expected files, the libraries dpkg-shlibdeps found, the fonts and
# the Wayland platform, and no error from lintian.
#
#   package_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/installed_files.sh"
. "$here/../support/session.sh"
export LC_ALL=C.UTF-8

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
packages=("$work"/*.deb)
[ ${#packages[@]} -eq 1 ] || fail "cpack made ${#packages[@]} packages"
deb=${packages[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "veltrano_${version}_$arch.deb" ] || fail "the package is $(basename "$deb")"
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veltrano ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
depends=", $(field Depends),"
for dependency in fonts-urw-base35 fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6 libc6 \
  libstdc++6; do
  [[ $depends == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $depends"
done
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends is $(field Recommends)"
echo "ok: Depends: $(field Depends)"
echo "ok: Recommends: $(field Recommends)"

dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort \
  >"$work/files"
installed_files "$id" >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected ones"
echo "ok: exactly the expected files"

status=0
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian reports errors (exit status $status)"
echo "ok: lintian reports no error"
