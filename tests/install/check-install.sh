#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user of an installed copy would:
# the tree holds what it should and nothing else, the desktop entry, the AppStream metadata and
# the manual page pass their validators, and with the prefix made read-only both programs run
# from it, kestrova-cli printing exactly what the build folder's copy prints, while the prefix
# stays byte for byte as installed (CI runs as root, whom read-only bits do not stop: the
# listing with checksums is compared as well).
# Usage: check-install.sh BUILD_DIR SOURCE_DIR GUI(ON|OFF)
set -euo pipefail
build=$1 source=$2 gui=$3
work=$(mktemp -d)
trap 'chmod -R u+w "${work}"; rm -rf "${work}"' EXIT
prefix="${work}/prefix"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "${build}" --prefix "${prefix}" >/dev/null

# What the prefix holds.
expected=(bin/kestrova-cli share/man/man1/kestrova-cli.1.gz share/doc/kestrova/copyright
  share/doc/kestrova/changelog.gz)
if [ "${gui}" = ON ]; then
  expected+=(bin/kestrova share/applications/kestrova.desktop share/metainfo/kestrova.metainfo.xml
    share/icons/hicolor/scalable/apps/kestrova.svg share/man/man1/kestrova.1.gz share/mime/packages/kestrova.xml)
fi
while read -r file; do expected+=("share/doc/kestrova/${file}"); done < <(cd "${source}/docs/manual" && find . -type f | sed 's|^\./||')
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "${prefix}" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
diff -r -x copyright -x changelog.gz "${source}/docs/manual" "${prefix}/share/doc/kestrova" >/dev/null ||
  fail "the installed manual differs"
zcat "${prefix}/share/doc/kestrova/changelog.gz" | cmp -s - "${source}/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
version=$("${prefix}/bin/kestrova-cli" --version | sed 's/^kestrova-cli //')
[ -n "${version}" ] || fail "kestrova-cli --version printed no version"
[ -f "${prefix}/share/doc/kestrova/index.html" ] || fail "the manual has no index.html"

# Validators. The AppStream id is the plain name of the program: a reverse domain name would
# need a domain of the program's own, so that warning is shown as information.
if [ "${gui}" = ON ]; then
  desktop-file-validate "${prefix}/share/applications/kestrova.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
    "${prefix}/share/metainfo/kestrova.metainfo.xml" || fail "appstreamcli validate"
  grep -q "<release version=\"${version}\" date=" "${prefix}/share/metainfo/kestrova.metainfo.xml" ||
    fail "the AppStream releases lack version ${version}"
  grep -qx 'Exec=kestrova %F' "${prefix}/share/applications/kestrova.desktop" || fail "the desktop entry takes no files"
  # The workspace type is known to the MIME database, and a saved workspace is taken for one.
  mkdir -p "${work}/mime/packages"
  cp "${prefix}/share/mime/packages/kestrova.xml" "${work}/mime/packages/"
  update-mime-database "${work}/mime" >/dev/null 2>&1 || fail "update-mime-database"
  grep -q '^application/x-kestrova-workspace$' "${work}/mime/types" || fail "the MIME type is not registered"
  grep -q 'application/x-kestrova-workspace' "${prefix}/share/applications/kestrova.desktop" ||
    fail "the desktop entry does not open workspaces"
fi
for page in "${prefix}"/share/man/man1/*.1.gz; do
  warnings=$(zcat "${page}" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "${warnings}" ] || fail "groff warns about $(basename "${page}"): ${warnings}"
  zcat "${page}" | grep -q "Kestrova ${version}" || fail "$(basename "${page}") names no version ${version}"
done

listing() {
  (cd "${prefix}" && find . -printf '%p %y %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort -k2)
}
listing >"${work}/before"
chmod -R a-w "${prefix}"

# A user's own folders; the build folder's program runs from a copy of its own, away from any
# options file of the build folder.
mkdir -p "${work}/home" "${work}/tmp" "${work}/portable"
mkdir -m 0700 "${work}/run"
export HOME="${work}/home" XDG_CONFIG_HOME="${work}/config" XDG_RUNTIME_DIR="${work}/run" TMPDIR="${work}/tmp"
cp "${build}/kestrova-cli" "${work}/portable/"
data="${source}/tests/data/import_metatrader_60.csv"
short=1.33580,1.33550,1.33580,1.33570,1.33575,1.33565,1.33570,1.33570,1.33569,1.33568
long=1.3100,1.3350,1.3200,1.3450,1.3300,1.3550,1.3400,1.3650,1.3500,1.3700
runs=(
  "signal --short ${short} --long ${long} --seed 7 --json"
  "signal ${data} --decimals 5 --timeframe 3 --seed 11 --json"
  "levels ${data} --start 5 --end 45 --json"
)
for run in "${runs[@]}"; do
  read -r -a args <<<"${run}"
  installed=$("${prefix}/bin/kestrova-cli" "${args[@]}") || fail "installed kestrova-cli ${run}"
  portable=$("${work}/portable/kestrova-cli" "${args[@]}") || fail "build folder's kestrova-cli ${run}"
  [ "${installed}" = "${portable}" ] || fail "kestrova-cli ${run}: installed ${installed} != build ${portable}"
done
[ ! -e "${XDG_CONFIG_HOME}" ] || fail "kestrova-cli wrote into ${XDG_CONFIG_HOME}"

# The desktop program starts from the prefix and keeps its options in the user's folder: a new
# workspace stores its time frame's distances there.
if [ "${gui}" = ON ]; then
  QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME='' "${prefix}/bin/kestrova" &
  pid=$!
  for _ in $(seq 300); do
    [ -f "${XDG_CONFIG_HOME}/kestrova/SYS" ] && break
    kill -0 "${pid}" 2>/dev/null || fail "the installed desktop program ended on its own"
    sleep 0.1
  done
  kill "${pid}" 2>/dev/null || fail "the installed desktop program ended on its own"
  wait "${pid}" || true
  [ -f "${XDG_CONFIG_HOME}/kestrova/SYS" ] || fail "the desktop program kept no options in ${XDG_CONFIG_HOME}/kestrova"
  [ "$(stat -c %a "${XDG_CONFIG_HOME}/kestrova")" = 700 ] || fail "the options folder is not private"
fi

[ -z "$(ls -A "${XDG_RUNTIME_DIR}")" ] || fail "teaching-sample folders left in ${XDG_RUNTIME_DIR}: $(ls -A "${XDG_RUNTIME_DIR}")"
chmod -R u+w "${prefix}"
diff "${work}/before" <(listing) || fail "the prefix changed while the programs ran"
echo "install check: ${#expected[@]} files installed, validated and run from a read-only prefix"
