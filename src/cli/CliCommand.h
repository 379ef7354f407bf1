// kestrova-cli: each subcommand lives in its own file and registers itself here.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace kestrova::cli {

// Runs the subcommand after parsing; returns the exit code. Errors are thrown as exceptions.
using TCommandRunner = std::function<int()>;
// Declares the subcommand's options and returns its runner.
using TCommandSetup = std::function<TCommandRunner(CLI::App& sub)>;

struct TCommandRegistrar {
    TCommandRegistrar(const char* name, const char* description, TCommandSetup setup);
};

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitError = 1;
constexpr int ExitUsage = 2;

// Prints one JSON object on stdout.
void PrintJson(const nlohmann::json& value);

} // namespace kestrova::cli
