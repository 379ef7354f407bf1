/*
 * Hands out the version string the build defines, and refuses to compile without it.
 */
#include "base/Version.h"

#ifndef KESTROVA_VERSION
#error "KESTROVA_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace kestrova {

const char* ProgramVersion() {
    return KESTROVA_VERSION;
}

} // namespace kestrova
