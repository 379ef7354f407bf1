#!/usr/bin/env bash
# Makes the Debian package of the build (cpack -G DEB, in a temporary folder) and checks that it
# installs the tree under /usr and depends on the Qt 6 libraries the programs use.
# Usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

(cd "${work}" && cpack -G DEB --config "${build}/CPackConfig.cmake" -B "${work}" >"${work}/cpack.log" 2>&1) || {
  cat "${work}/cpack.log" >&2
  fail "cpack"
}
deb=$(ls "${work}"/kestrova_*.deb)
contents=$(dpkg-deb -c "${deb}" | awk '{ print $6 }')
for file in ./usr/bin/kestrova ./usr/bin/kestrova-cli ./usr/share/applications/kestrova.desktop \
  ./usr/share/icons/hicolor/scalable/apps/kestrova.svg ./usr/share/metainfo/kestrova.metainfo.xml \
  ./usr/share/man/man1/kestrova-cli.1 ./usr/share/doc/kestrova/index.html; do
  grep -qxF "${file}" <<<"${contents}" || fail "the package lacks ${file}"
done
outside=$(grep -v '^\./usr/' <<<"${contents}" | grep -vx '\./' || true)
[ -z "${outside}" ] || fail "the package installs outside /usr: ${outside}"
[ "$(dpkg-deb -f "${deb}" Package)" = kestrova ] || fail "package name"
for field in Version Maintainer Description Section; do
  [ -n "$(dpkg-deb -f "${deb}" "${field}")" ] || fail "no ${field}"
done
depends=$(dpkg-deb -f "${deb}" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6svg6 qt6-qpa-plugins; do
  grep -qE "(^|, )${library}( |,|$)" <<<"${depends}" || fail "Depends lacks ${library}: ${depends}"
done
echo "package check: $(basename "${deb}"), Depends: ${depends}"
