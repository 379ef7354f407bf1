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
  ./usr/share/man/man1/kestrova-cli.1.gz ./usr/share/man/man1/kestrova.1.gz ./usr/share/doc/kestrova/index.html \
  ./usr/share/doc/kestrova/copyright ./usr/share/doc/kestrova/changelog.gz ./usr/share/mime/packages/kestrova.xml; do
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
grep -qE '(^|, )xdg-utils( |,|$)' <<<"$(dpkg-deb -f "${deb}" Recommends)" || fail "Recommends lacks xdg-utils"
[ "$(dpkg-deb -f "${deb}" Version)" = "$("${build}/kestrova-cli" --version | sed 's/^kestrova-cli //')" ] ||
  fail "the package's version is not the program's"
# The copyright file is machine-readable.
dpkg-deb --fsys-tarfile "${deb}" | tar -xO ./usr/share/doc/kestrova/copyright >"${work}/copyright"
head -1 "${work}/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "${work}/copyright" || fail "the copyright file names no GPL-3+"
echo "package check: $(basename "${deb}"), Depends: ${depends}"
