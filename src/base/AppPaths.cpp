/*
 * Works out where the program's files live, starting from the folder of the running executable.
 * Current settles that folder once, or takes the one set by SetExecutableDir, together with a flag
 * telling whether it counts as installed. The public functions branch on that flag. A writable
 * folder keeps configuration, cache and sample files beside the executable. An installed one uses
 * XDG variables, the home folder, or a private per-process folder made on first use under a lock
 * and removed at normal exit or by RemoveSampleFolder.
 */
#include "base/AppPaths.h"

#include "base/Errors.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrova {

namespace {

// A resolved executable folder plus whether it counts as installed; in the override, an empty Path
// means no override is set.
struct TFolder {
    std::string Path;
    bool Installed = false;
};

// Everything before the last slash: "/a/b" gives "/a", "/a" gives "/", and a name without any
// slash gives ".".
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Avoids a doubled slash at the root: Joined("/", "x") gives "/x", not "//x".
std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// /usr and /opt hold installed programs and stay read-only while they run, whoever could write
// there (the super-user can).
bool InSystemTree(const std::string& folder) {
    // The check uses the tree followed by a slash, so "/usr" and "/usr/lib" match but "/usrx" does
    // not.
    for (const char* tree : {"/usr", "/opt"}) {
        const std::string t = tree;
        if (folder == t || folder.rfind(t + "/", 0) == 0) return true;
    }
    return false;
}

bool CanWriteIn(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // AT_EACCESS checks with the effective ids, matching geteuid below; X_OK is needed as well as
    // W_OK to create entries inside the folder.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    // For root the access check passes whatever the mode bits, so root counts a folder as writable
    // only when at least one write bit is set.
    if (geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return true;
}

bool InstalledIn(const std::string& folder) {
    return InSystemTree(folder) || !CanWriteIn(folder);
}

// The folder of the running program. Without /proc (some containers) the name it was started
// under is resolved instead: the current folder is only the last resort, since the program
// writes and deletes its files in this folder.
std::string RealExecutableDir() {
    char buffer[PATH_MAX];
    // readlink does not add a terminator, so the string is built from the returned length n.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return FolderOf(std::string(buffer, static_cast<std::size_t>(n)));
    // AT_EXECFN is the file name given to execve; realpath makes it absolute with links resolved.
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started && realpath(started, buffer)) return FolderOf(buffer);
    return ".";
}

TFolder& Override() {
    static TFolder folder;
    return folder;
}

const TFolder& Current() {
    // The override is checked on every call, so SetExecutableDir takes effect at once; the real
    // folder is computed only once, by a thread-safe static initialiser, and is used again when
    // the override is cleared.
    if (!Override().Path.empty()) return Override();
    static const TFolder real = [] {
        TFolder f{RealExecutableDir()};
        f.Installed = InstalledIn(f.Path);
        return f;
    }();
    return real;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return home;
    // HOME is used only when it is absolute; otherwise the password entry of the effective user is
    // tried, and a failing lookup gives "".
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// The private folder of the teaching-sample files of an installed program.
class TSampleFolder {
public:
    // The single instance is a function-local static, so this runs at normal exit and removes the
    // folder with its contents.
    ~TSampleFolder() { Remove(); }

    // Makes the folder on the first call and returns the same path afterwards; the lock keeps
    // concurrent callers to one folder.
    std::string Get() {
        std::lock_guard<std::mutex> hold(Lock_);
        if (Path_.empty()) {
            const std::string parent = Parent();
            RemoveStaleFolders(parent);
            // mkdtemp fills in the XXXXXX and creates the folder with mode 0700, for example
            // "kestrova-4242-Ab12Cd"; the pid in the name lets a later process tell whether its
            // owner still runs.
            std::string pattern = Joined(parent, "kestrova-" + std::to_string(getpid()) + "-XXXXXX");
            if (!mkdtemp(pattern.data())) throw EWriteError(pattern);
            Path_ = pattern;
            Owner_ = getpid();
        }
        return Path_;
    }

    void Remove() {
        std::lock_guard<std::mutex> hold(Lock_);
        // A child forked from this process must not take the folder away from its parent.
        if (!Path_.empty() && Owner_ == getpid()) {
            std::error_code ignored;
            std::filesystem::remove_all(Path_, ignored);
        }
        // The path is forgotten even in a child, so the child's next Get makes a folder of its
        // own.
        Path_.clear();
    }

private:
    // Private folders "kestrova-PID-XXXXXX" of this user's processes that no longer run (killed
    // during a calculation) are removed before a new one is made beside them.
    static void RemoveStaleFolders(const std::string& parent) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (!name.starts_with("kestrova-")) continue;
            // Skips the 9 characters of "kestrova-".
            const std::string_view rest = std::string_view(name).substr(9);
            const auto dash = rest.find('-');
            // Accepts only 1 to 9 digits, a dash and exactly six characters, as in "4242-Ab12Cd";
            // the digit limit keeps the stol below within range.
            if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6 ||
                rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos || dash > 9)
                continue;
            const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
            // Signal 0 only probes; ESRCH means no such process, while EPERM means the process
            // exists under another user, so its folder is kept.
            if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
            struct stat st {};
            const std::string path = it->path().string();
            // lstat does not follow a link, so only real directories owned by this user are
            // removed.
            if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }

    static std::string Parent() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // The runtime folder is used only when it is absolute and writable; otherwise the standard
        // temporary folder is used, with "/tmp" as the last fallback.
        if (IsAbsolute(runtime) && CanWriteIn(runtime)) return runtime;
        std::error_code error;
        std::string temp = std::filesystem::temp_directory_path(error).string();
        return error || temp.empty() ? std::string("/tmp") : temp;
    }

    std::mutex Lock_;
    std::string Path_;
    pid_t Owner_ = 0;
};

TSampleFolder& SampleFolder() {
    static TSampleFolder folder;
    return folder;
}

} // namespace

std::string ExecutableDir() {
    return Current().Path;
}

void SetExecutableDir(const std::string& folder) {
    std::string f = folder;
    // Drops trailing slashes but keeps a lone "/": "/a/b//" becomes "/a/b".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    // An empty text stores an empty override with Installed false, so Current goes back to the
    // real folder.
    Override() = TFolder{f, !f.empty() && InstalledIn(f)};
}

std::string InExecutableDir(const std::string& name) {
    return Joined(ExecutableDir(), name);
}

bool IsInstalled() {
    return Current().Installed;
}

std::string ConfigFolder() {
    if (!IsInstalled()) return ExecutableDir();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored; "/x/cfg" gives "/x/cfg/kestrova".
    if (IsAbsolute(config)) return Joined(config, "kestrova");
    const std::string home = HomeFolder();
    // Without a home there is nowhere to keep settings: the write into the folder of the
    // executable fails and says so.
    if (home.empty()) return ExecutableDir();
    return Joined(Joined(home, ".config"), "kestrova");
}

std::string CacheFolder() {
    if (!IsInstalled()) return Joined(ExecutableDir(), "cache");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (IsAbsolute(cache)) return Joined(cache, "kestrova");
    const std::string home = HomeFolder();
    if (home.empty()) return Joined(ExecutableDir(), "cache");
    return Joined(Joined(home, ".cache"), "kestrova");
}

std::string InConfigFolder(const std::string& name) {
    return Joined(ConfigFolder(), name);
}

void MakeConfigFolder() {
    if (!IsInstalled()) return;
    const std::string folder = ConfigFolder();
    // Visits each prefix after the root: "/home/u/.config/kestrova" tries "/home", "/home/u",
    // "/home/u/.config", then the whole path once find returns npos.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // EEXIST is tolerated because another process may create the same folder between the check
        // and mkdir; any other failure stops the walk.
        if (!IsFolder(part) && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

std::string InSampleFolder(const std::string& name) {
    // A writable program keeps sample files beside the executable and makes no private folder.
    if (!IsInstalled()) return InExecutableDir(name);
    return Joined(SampleFolder().Get(), name);
}

void RemoveSampleFolder() {
    SampleFolder().Remove();
}

std::string ManualIndexPath() {
    namespace fs = std::filesystem;
    const fs::path dir(ExecutableDir());
    // The first candidate that exists wins; lexically_normal folds "bin/../share" into "share".
    for (const fs::path& candidate :
         {dir / "manual" / "index.html", dir / ".." / "share" / "doc" / "kestrova" / "index.html"}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}

// "/a/b.txt" gives "b.txt"; a path ending in a slash gives "".
std::string FileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot is searched for only in the name, so "/a.b/c" gives "", "x.tar.gz" gives ".gz" and
// ".profile" gives ".profile".
std::string ExtensionOf(const std::string& path) {
    std::string name = FileNameOf(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace kestrova
