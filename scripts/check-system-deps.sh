#!/usr/bin/env bash
# Fails when the build took a file from the system that scripts/install-deps.sh does not install,
# directly or through Depends: on a fresh machine that build would fail. It looks at
#   - the CMake package configs the configure step loaded (the *_DIR entries of CMakeCache.txt),
#   - the system headers in the compiler's dependency files (ninja -t deps),
#   - the shared libraries the built programs load (ldd),
# finds the package of each file with dpkg -S, and names the package and the files when the
# package is neither in the script's list, nor pulled in by it (apt-cache depends --recurse,
# Depends and Pre-Depends only), nor essential to every Debian system.
# Usage: scripts/check-system-deps.sh [BUILD_DIR]   (build/ by default; run after building)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source_dir=$(pwd -P)
build=$(cd "${1:-build}" && pwd -P)
[ -f "${build}/CMakeCache.txt" ] && [ -f "${build}/build.ninja" ] || {
  echo "check-system-deps: ${build} is no configured Ninja build folder" >&2
  exit 2
}
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

inside_project() {
  case "$1" in "${source_dir}"/* | "${build}"/*) return 0 ;; *) return 1 ;; esac
}

# 1. The files, each as "path<TAB>how it was used".
{
  # Package configs: <Name>_DIR holds <Name>Config.cmake or <name>-config.cmake.
  sed -n 's/^\([A-Za-z0-9_.+-]*\)_DIR:PATH=\(\/.*\)$/\1\t\2/p' "${build}/CMakeCache.txt" |
    while IFS=$'\t' read -r name dir; do
      inside_project "${dir}/" && continue
      lower=$(printf '%s' "${name}" | tr '[:upper:]' '[:lower:]')
      for config in "${dir}/${name}Config.cmake" "${dir}/${lower}-config.cmake"; do
        if [ -f "${config}" ]; then printf '%s\tCMake package %s\n' "${config}" "${name}"; fi
      done
    done

  # Headers: absolute paths outside the project in the dependency log.
  ninja -C "${build}" -t deps | sed -n 's/^ \{4\}\(\/.*\)$/\1/p' | sort -u | while read -r header; do
    inside_project "${header}" || printf '%s\theader\n' "$(realpath -m -s "${header}")"
  done

  # Libraries of every program built (the compiler's own probes under CMakeFiles aside).
  find "${build}" -path "${build}/CMakeFiles" -prune -o -type f -perm -u+x -print | while read -r program; do
    [ "$(head -c 4 "${program}" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    ldd "${program}" 2>/dev/null | while read -r line; do
      case "${line}" in
        *"=> not found"*) printf '%s\tmissing library of %s\n' "${line%% *}" "${program#"${build}"/}" ;;
        *"=> /"*) lib=${line#*=> }; printf '%s\tlibrary of %s\n' "${lib%% (*}" "${program#"${build}"/}" ;;
        /*) printf '%s\tlibrary of %s\n' "${line%% (*}" "${program#"${build}"/}" ;;
      esac
    done
  done
} | sort -u -t $'\t' -k1,1 >"${work}/files"

if grep -q $'\tmissing library' "${work}/files"; then
  echo "check-system-deps: the built programs need libraries this machine does not have:" >&2
  grep $'\tmissing library' "${work}/files" | sed 's/^/  /' >&2
  exit 1
fi

# 2. The package of each file. dpkg knows a file by the path its package ships, which under a
# merged /usr may differ from the path used: try the path, then with symbolic links resolved,
# then with /usr added or taken away.
owners() { # paths on stdin -> "package<TAB>path" for those dpkg knows
  xargs -r -d '\n' dpkg -S 2>/dev/null | grep -v '^diver' |
    awk '{ i = index($0, ": "); n = split(substr($0, 1, i - 1), p, ", ");
           for (k = 1; k <= n; k++) { sub(/:.*/, "", p[k]); print p[k] "\t" substr($0, i + 2) } }' || true
}
cut -f1 "${work}/files" | while read -r path; do
  resolved=$(realpath -m "${path}")
  for candidate in "${path}" "${resolved}"; do
    printf '%s\t%s\n' "${path}" "${candidate}"
    case "${candidate}" in
      /usr/*) printf '%s\t%s\n' "${path}" "${candidate#/usr}" ;;
      *) printf '%s\t/usr%s\n' "${path}" "${candidate}" ;;
    esac
  done
done | sort -u >"${work}/candidates"
cut -f2 "${work}/candidates" | sort -u | owners | sort -u >"${work}/owners"
# path -> package, through any of its candidate names.
join -t $'\t' -1 2 -2 2 -o 1.1,2.1 <(sort -t $'\t' -k2,2 "${work}/candidates") \
  <(sort -t $'\t' -k2,2 "${work}/owners") | sort -u >"${work}/packages"

# 3. What the set-up script brings: its packages and everything they depend on, plus the
# essential packages every Debian system has.
mapfile -t listed < <(./scripts/install-deps.sh --list)
{
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${listed[@]}" | grep -v '^ ' | tr -d '<>' | sed 's/:.*//'
  dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
} | sort -u >"${work}/allowed"

# 4. Every file needs one owner among them.
failed=0
unowned=$(cut -f1 "${work}/files" | sort -u | join -t $'\t' -v 1 - <(cut -f1 "${work}/packages" | sort -u) || true)
if [ -n "${unowned}" ]; then
  failed=1
  echo "check-system-deps: the build used files that no Debian package installed:" >&2
  join -t $'\t' <(printf '%s\n' "${unowned}") "${work}/files" | sed 's/^/  /; s/\t/  (/; s/$/)/' >&2
fi
# Files none of whose owners is allowed, with those owners.
awk -F '\t' 'NR == FNR { ok[$1] = 1; next }
             { seen[$1] = 1; if ($2 in ok) good[$1] = 1; else bad[$1] = bad[$1] (bad[$1] ? ", " : "") $2 }
             END { for (f in seen) if (!(f in good)) print bad[f] "\t" f }' \
  "${work}/allowed" "${work}/packages" | sort >"${work}/missing"
if [ -s "${work}/missing" ]; then
  failed=1
  echo "check-system-deps: packages the build needs that scripts/install-deps.sh does not install:" >&2
  cut -f1 "${work}/missing" | sort -u | while read -r package; do
    echo "  ${package}, for:" >&2
    awk -F '\t' -v p="${package}" '$1 == p { print $2 }' "${work}/missing" | head -n 5 |
      join -t $'\t' - "${work}/files" | sed 's/^/    /; s/\t/  (/; s/$/)/' >&2
  done
fi
[ "${failed}" -eq 0 ] || exit 1
echo "check-system-deps: $(wc -l <"${work}/files") system files from $(cut -f2 "${work}/packages" | sort -u |
  wc -l) packages, every one installed by scripts/install-deps.sh"
