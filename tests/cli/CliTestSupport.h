// The command-line tests run the program from a copy in a temporary folder of their own, beside
// its own options file, so that no test sees another's files.
#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kestrova::test {

class TCliTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Cli = Dir.File("kestrova-cli");
    void SetUp() override { std::filesystem::copy_file(KESTROVA_CLI_PATH, Cli); }
};

} // namespace kestrova::test
