// An installed program in miniature, for tests: a folder of the executable that cannot be
// written, and the user's configuration, runtime and home folders, all under one temporary
// folder. While it lives the environment points at them and the program counts as installed.
#pragma once

#include "support/TempDir.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

class TInstalledFolders {
    TTempDir Root_; // made first: the folders below lie in it

public:
    TInstalledFolders();
    ~TInstalledFolders();
    TInstalledFolders(const TInstalledFolders&) = delete;
    TInstalledFolders& operator=(const TInstalledFolders&) = delete;

    std::string Bin;     // the folder of the executable, mode 0555
    std::string Config;  // $XDG_CONFIG_HOME, not made yet
    std::string Runtime; // $XDG_RUNTIME_DIR, mode 0700
    std::string Home;    // $HOME

    // Sets or (nullopt) unsets a variable for the life of this object.
    void SetEnv(const std::string& name, const std::optional<std::string>& value);

    // Names in a folder, sorted; empty when it is missing.
    static std::vector<std::string> Names(const std::string& folder);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved_;
};

} // namespace kestrova::test
