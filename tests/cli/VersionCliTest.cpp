#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using kestrova::test::RunProcess;

namespace {

// Runs a program with --version and without any display to open a window on.
kestrova::test::TProcessResult VersionWithoutDisplay(const std::string& program) {
    return RunProcess("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                       program, "--version"});
}

} // namespace

TEST(Version, BothProgramsPrintTheProjectVersionWithoutADisplay) {
    std::vector<std::pair<std::string, std::string>> programs = {{KESTROVA_CLI_PATH, "kestrova-cli"}};
#ifdef KESTROVA_GUI_PATH
    programs.emplace_back(KESTROVA_GUI_PATH, "kestrova");
#endif
    for (const auto& [path, name] : programs) {
        auto r = VersionWithoutDisplay(path);
        EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Err;
        EXPECT_EQ(r.Out, name + " " KESTROVA_PROJECT_VERSION "\n") << name;
    }
}

// The version and the help to a full device are no success: exit 1, and the reason on stderr.
TEST(Version, VersionAndHelpToAFullDeviceFail) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    std::vector<std::string> programs = {KESTROVA_CLI_PATH};
#ifdef KESTROVA_GUI_PATH
    programs.emplace_back(KESTROVA_GUI_PATH);
#endif
    for (const std::string& program : programs)
        for (const char* option : {"--version", "--help"}) {
            SCOPED_TRACE(program + " " + option);
            const auto r = RunProcess("/bin/sh", {"-c", "\"$0\" \"$1\" > /dev/full", program, option});
            EXPECT_EQ(r.ExitCode, 1);
            EXPECT_EQ(r.Err, "Unable to write to the standard output: No space left on device\n");
        }
}
