// The program's version: the project version that CMake builds with, one number for both programs,
// the About box, the Debian package and the AppStream releases.
#pragma once

namespace kestrova {

const char* ProgramVersion();

} // namespace kestrova
