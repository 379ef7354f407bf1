#!/usr/bin/env bash
# Holds the tree to its rooms: every file under src/<room>/ may include headers of its own room
# and of the rooms its CMake target links, and each linked room must be included somewhere, so
# the link graph is the include graph. Qt headers belong to gui/ alone. Exits 1 naming each fault.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A uses
# Engine rooms: kestrova_room(name USES a b c [LIBRARIES ...]) in src/CMakeLists.txt.
while read -r name rest; do
  deps=$(sed -n 's/.*USES \([a-z ]*\).*/\1/p' <<<"$rest")
  uses[$name]="$deps"
done < <(sed -n 's/^kestrova_room(\([a-z]*\)\(.*\))$/\1 \2/p' src/CMakeLists.txt)
# The programs: the kestrova_<room> libraries their targets link.
for room in cli gui; do
  uses[$room]=$(grep -ho 'target_link_libraries(kestrova[-_a-z]* [A-Z]* .*' src/$room/CMakeLists.txt |
                grep -o 'kestrova_[a-z]*' | sed 's/kestrova_//' | grep -vx "$room" | tr '\n' ' ')
done

status=0
for room in "${!uses[@]}"; do
  [ -d "src/$room" ] || { echo "room $room has no folder src/$room"; status=1; continue; }
  allowed=" $room ${uses[$room]} "
  included=""
  while IFS=: read -r file _ header; do
    target=${header%%/*}
    included+=" $target"
    if [[ "$allowed" != *" $target "* ]]; then
      echo "$file includes $header, but $room does not link $target"
      status=1
    fi
  done < <(grep -rHn -o '#include "[a-z]*/[A-Za-z0-9_]*\.h"' "src/$room" | sed 's/#include "//; s/"$//')
  for dep in ${uses[$room]}; do
    if [[ " $included " != *" $dep "* ]]; then
      echo "$room links $dep but includes nothing of it"
      status=1
    fi
  done
  if [ "$room" != gui ] && grep -rln '#include <Q' "src/$room" >/dev/null; then
    echo "Qt headers outside gui/: $(grep -rln '#include <Q' "src/$room" | tr '\n' ' ')"
    status=1
  fi
done
# Every folder under src/ is a room.
for dir in src/*/; do
  room=$(basename "$dir")
  [ -n "${uses[$room]+x}" ] || { echo "src/$room is no room of src/CMakeLists.txt"; status=1; }
done
[ $status -eq 0 ] && echo "rooms: every include is within its room's links (${#uses[@]} rooms)"
exit $status
