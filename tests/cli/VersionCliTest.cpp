#include "support/RunProcess.h"

#include <gtest/gtest.h>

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
