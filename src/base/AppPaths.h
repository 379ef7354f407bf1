// The folder of the executable: home of the options file "SYS", the teaching-sample files
// and the help file. Tests point it at a temporary folder.
#pragma once

#include <string>

namespace kestrova {

// The folder, without a trailing slash.
std::string ExecutableDir();

// Replaces the folder for the rest of the run (tests); an empty text goes back to the real one.
void SetExecutableDir(const std::string& folder);

// folder + "/" + name.
std::string InExecutableDir(const std::string& name);

// folder of the teaching-sample files + "/" + name.
std::string InSampleFolder(const std::string& name);

// The name of a path without its folder: "Calculate - " captions use it.
std::string FileNameOf(const std::string& path);

// The extension of a path, point included ("" when there is none).
std::string ExtensionOf(const std::string& path);

} // namespace kestrova
