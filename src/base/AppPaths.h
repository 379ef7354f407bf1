// Where the program's files live; nothing else builds a path to a file of the program.
// A program whose folder can be written (a build folder, a portable copy) keeps everything beside
// the executable: the options file "SYS", the teaching-sample files and the help file. Installed
// where it cannot write (under /usr or /opt), the options file lives in $XDG_CONFIG_HOME/kestrova
// and the teaching-sample files in a private folder made for the process; the help file is still
// looked for beside the executable. Tests point the folders at temporary folders.
#pragma once

#include <string>

namespace kestrova {

// The folder, without a trailing slash.
std::string ExecutableDir();

// Replaces the folder for the rest of the run (tests); an empty text goes back to the real one.
// Whether the program counts as installed is decided here from the folder as it is now, so a
// test prepares the folder's permissions before setting it.
void SetExecutableDir(const std::string& folder);

// folder + "/" + name.
std::string InExecutableDir(const std::string& name);

// True when the folder of the executable cannot be written, or lies under /usr or /opt, where
// installed programs live. The super-user can write anywhere, so for it a folder without any
// write permission bit counts as one that cannot be written.
bool IsInstalled();

// The folder of the options file: the folder of the executable, or, installed,
// $XDG_CONFIG_HOME/kestrova ($HOME/.config/kestrova when the variable is unset or not absolute).
std::string ConfigFolder();

// The folder of files the program keeps only to be quicker (the watchlist's results): "cache"
// beside the executable, or, installed, $XDG_CACHE_HOME/kestrova ($HOME/.cache/kestrova when the
// variable is unset or not absolute). Not made here.
std::string CacheFolder();

// ConfigFolder() + "/" + name.
std::string InConfigFolder(const std::string& name);

// Makes the configuration folder, and its missing parents, with mode 0700 when it is missing.
// A folder that cannot be made shows as the failure of the write that follows.
void MakeConfigFolder();

// folder of the teaching-sample files + "/" + name. Installed, that folder is made once for the
// process (mode 0700, a fresh name under $XDG_RUNTIME_DIR, or the temporary folder when that is
// unset or unusable) and removed, with whatever is left in it, when the process ends normally.
// Throws EWriteError when the folder cannot be made.
std::string InSampleFolder(const std::string& name);

// Removes the process's private sample folder now; the next InSampleFolder makes a new one.
void RemoveSampleFolder();

// The first page of the bundled user manual: "manual/index.html" beside the executable (a build
// folder), else "../share/doc/kestrova/index.html" from it (an installed prefix); "" when neither
// exists.
std::string ManualIndexPath();

// The name of a path without its folder: "Calculate - " captions use it.
std::string FileNameOf(const std::string& path);

// The extension of a path, point included ("" when there is none).
std::string ExtensionOf(const std::string& path);

} // namespace kestrova
