/*
 * Builds a miniature install under a temporary folder and points the environment at it for the
 * life of the object. The constructor makes the folders, makes the executable folder read-only,
 * sets the user folder variables through SetEnv and registers the executable folder. The
 * destructor undoes these steps in reverse. SetEnv records each variable's earlier value, so
 * restoring runs from the last change back to the first.
 */
#include "support/InstalledFolders.h"

#include "base/AppPaths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace kestrova::test {

TInstalledFolders::TInstalledFolders()
    : Bin(Root_.File("bin")), Config(Root_.File("config")), Runtime(Root_.File("run")),
      Home(Root_.File("home")) {
    // Config is left out here, so it does not exist yet.
    for (const std::string& folder : {Bin, Runtime, Home})
        mkdir(folder.c_str(), 0700);
    chmod(Bin.c_str(), 0555);
    SetEnv("XDG_CONFIG_HOME", Config);
    SetEnv("XDG_RUNTIME_DIR", Runtime);
    SetEnv("HOME", Home);
    SetExecutableDir(Bin);
}

TInstalledFolders::~TInstalledFolders() {
    RemoveSampleFolder();
    SetExecutableDir(Root_.Path());
    // Bin gets its write permission back before Root_ and its contents are removed.
    chmod(Bin.c_str(), 0700);
    // Values are restored newest first, so a variable set twice ends with the value it had before
    // the first set.
    for (auto it = Saved_.rbegin(); it != Saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void TInstalledFolders::SetEnv(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    Saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

std::vector<std::string> TInstalledFolders::Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder sets the error and ends the loop at once, which gives an empty list.
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != decltype(it)(); ++it)
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kestrova::test
