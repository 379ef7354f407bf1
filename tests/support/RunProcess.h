// Runs a program as a separate process and captures what it printed, for tests of kestrova-cli.
#pragma once

#include <string>
#include <vector>

namespace kestrova::test {

struct TProcessResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs program with args (no shell), in the current folder, with no standard input.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

} // namespace kestrova::test
