#include "base/AtomicFile.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

int& FailingWrites() {
    static int count = 0;
    return count;
}

// The process's file-creation mask, read without changing it where the system tells it.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:")) {
            const std::string_view digits = TrimBlanks(std::string_view(line).substr(6));
            unsigned mask = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8);
            if (error == std::errc() && end == digits.data() + digits.size())
                return static_cast<mode_t>(mask & 0777);
        }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files of atomic writes are named ".NAME.PID.XXXXXX" beside NAME. Those of processes
// that no longer run (killed during a write) are removed at the next write of NAME, once they
// have not changed for a minute.
void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix)) continue;
        const std::string_view rest = entryName.substr(prefix.size());
        const auto dot = rest.find('.');
        if (dot == std::string_view::npos || rest.size() - dot - 1 != 6) continue;
        const auto pid = TryParseInteger(rest.substr(0, dot));
        if (!pid || *pid <= 0 ||
            rest.substr(0, dot).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (*pid == ::getpid() || ::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
        const std::string file = folder + "/" + std::string(entryName);
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < 60) continue;
        ::unlink(file.c_str());
    }
    ::closedir(dir);
}

// After a rename, the folder's entry reaches the disk only with the folder itself. A file system
// that cannot sync a folder has the new file in place all the same.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

} // namespace

void FailFileWritesForTesting(int count) {
    FailingWrites() = count;
}

bool WriteAllTo(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string WriteTargetOf(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return target;
        link.resize(static_cast<std::size_t>(n));
        target = link.starts_with('/') ? link : FolderOf(target) + "/" + link;
    }
    return target;
}

std::string WriteObstacleOf(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    }
    const std::string folder = FolderOf(target);
    if (::stat(folder.c_str(), &st) != 0) return "the folder " + folder + " does not exist";
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder + " is not writable";
    return {};
}

void WriteFileAtomically(const std::string& path, std::string_view content, unsigned newFileMode) {
    // A symbolic link is written through: the file it leads to is replaced, the link stays. A
    // device, pipe or folder of that name is never replaced by a file.
    const std::string target = WriteTargetOf(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) throw EAtomicWriteError(path, "it is not a regular file");
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    RemoveStaleTemporaryFiles(folder, name);
    // mkstemp opens with O_EXCL under a name no other writer has, in this process or another.
    std::string temp = folder + "/." + name + "." + std::to_string(::getpid()) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw EAtomicWriteError(path, std::strerror(errno));
    int err = 0;
    const auto step = [&err](bool done) {
        if (!done && err == 0) err = errno != 0 ? errno : EIO;
    };
    step(WriteAllTo(fd, content));
    if (err == 0 && FailingWrites() > 0) {
        --FailingWrites();
        err = ENOSPC;
    }
    // The super-user replacing another user's file hands the new file to that owner and group,
    // as install(1) does, instead of leaving it to root.
    if (err == 0 && exists && ::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0))
        step(::fchown(fd, st.st_uid, st.st_gid) == 0);
    // The permissions of the file being replaced, but never its set-user-ID and set-group-ID bits
    // on a file this process wrote; a new file gets those the file-creation mask leaves.
    const mode_t mode = exists ? (st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID))
                               : (static_cast<mode_t>(newFileMode) & 0777 & ~CurrentUmask());
    if (err == 0) step(::fchmod(fd, mode) == 0);
    if (err == 0) step(::fsync(fd) == 0);
    step(::close(fd) == 0);
    if (err == 0) step(std::rename(temp.c_str(), target.c_str()) == 0);
    if (err != 0) {
        std::remove(temp.c_str());
        throw EAtomicWriteError(path, std::strerror(err));
    }
    SyncFolder(folder);
}

} // namespace kestrova
