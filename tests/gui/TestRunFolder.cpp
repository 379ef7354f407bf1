// Every window test runs with a temporary folder of its own as the program's folder, from its
// start to its end: the settings and window places a test leaves (windows.ini, options) go there,
// never beside the test program nor into the user's configuration.
#include "GuiTestSupport.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace kestrova::test {

namespace {

const std::string& Folder() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string folder = dir.path().toStdString();
        // An installed program keeps its settings in the configuration folders instead.
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        return folder;
    }();
    return path;
}

[[maybe_unused]] const bool FolderSet = [] {
    SetExecutableDir(Folder());
    return true;
}();

} // namespace

const std::string& TestRunFolder() {
    return Folder();
}

} // namespace kestrova::test
