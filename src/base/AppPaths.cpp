#include "base/AppPaths.h"

#include <climits>
#include <cstdlib>
#include <sys/auxv.h>
#include <unistd.h>

namespace kestrova {

namespace {

std::string& Override() {
    static std::string folder;
    return folder;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of the running program. Without /proc (some containers) the name it was started
// under is resolved instead: the current folder is only the last resort, since the program
// writes and deletes its files in this folder.
std::string RealExecutableDir() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return FolderOf(std::string(buffer, static_cast<std::size_t>(n)));
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started && realpath(started, buffer)) return FolderOf(buffer);
    return ".";
}

} // namespace

std::string ExecutableDir() {
    if (!Override().empty()) return Override();
    static const std::string real = RealExecutableDir();
    return real;
}

void SetExecutableDir(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    Override() = f;
}

std::string InExecutableDir(const std::string& name) {
    std::string dir = ExecutableDir();
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string InSampleFolder(const std::string& name) {
    return InExecutableDir(name);
}

std::string FileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& path) {
    std::string name = FileNameOf(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace kestrova
