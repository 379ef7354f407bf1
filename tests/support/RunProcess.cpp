/*
 * Runs a program in a child process with standard input from /dev/null and with its output and
 * errors sent to two temporary files. The parent waits for the child, then reads both files back
 * and deletes them. The exit code stays -1 unless the child exits normally.
 */
#include "support/RunProcess.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrova::test {

namespace {

// Reads the whole file as bytes.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
    // mkstemp replaces the six X's in place, so the arrays must be writable; afterwards they name
    // the files to read and remove.
    char outName[] = "/tmp/kestrova-out-XXXXXX";
    char errName[] = "/tmp/kestrova-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    TProcessResult result;
    pid_t pid = fork();
    if (pid == 0) {
        int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // This is reached only when execv fails; _exit skips the exit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    int status = 0;
    // A failed fork, a failed wait or a death by signal leaves ExitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    // The parent closes its own descriptors; the child wrote through its copies.
    close(outFd);
    close(errFd);
    result.Out = Slurp(outName);
    result.Err = Slurp(errName);
    std::remove(outName);
    std::remove(errName);
    return result;
}

} // namespace kestrova::test
