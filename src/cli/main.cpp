// kestrova-cli: the engine of the desktop program, without windows.
// Errors print the program's own message on stderr and exit 1; wrong usage exits 2.
// It reads the desktop program's options file but never writes it: what a run types into a
// workspace lasts for that run only.

#include "cli/CliCommand.h"
#include "cli/OutputFile.h"
#include "cli/RunSettings.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/Version.h"

#include <cerrno>
#include <iostream>
#include <memory>
#include <vector>

namespace kestrova::cli {

namespace {

struct TEntry {
    const char* Name;
    const char* Description;
    TCommandSetup Setup;
};

std::vector<TEntry>& Registry() {
    static std::vector<TEntry> entries;
    return entries;
}

} // namespace

TCommandRegistrar::TCommandRegistrar(const char* name, const char* description, TCommandSetup setup) {
    Registry().push_back(TEntry{name, description, std::move(setup)});
}

// Texts read from 8-bit files may hold bytes that are not UTF-8: they print as U+FFFD.
void PrintJson(const nlohmann::json& value) {
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

namespace {

// The exit code of a run that printed what was asked (the help, the version): output that never
// reached its file is no success, whatever was printed.
int ExitAfterPrinting(int code, int earlierError = 0) {
    if (const auto failure = FlushStandardOutput(earlierError)) {
        if (!failure->empty()) std::cerr << *failure << "\n";
        if (code == ExitOk) code = ExitError;
    }
    return code;
}

} // namespace

} // namespace kestrova::cli

int main(int argc, char** argv) {
    using namespace kestrova::cli;
    kestrova::SetOptionsFileReadOnly(true);
    CLI::App app{"kestrova-cli: trading signals, price imports and analysis tools from the command line"};
    app.set_version_flag("--version", std::string("kestrova-cli ") + kestrova::ProgramVersion(),
                         "print the program's version and exit");
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, TCommandRunner>> commands;
    for (auto& entry : Registry()) {
        CLI::App* sub = app.add_subcommand(entry.Name, entry.Description);
        commands.emplace_back(sub, entry.Setup(*sub));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        errno = 0; // CLI11 flushes what it prints: a failure's reason is only known right after
        const int code = app.exit(e);
        return ExitAfterPrinting(code, errno);
    } catch (const CLI::CallForAllHelp& e) {
        errno = 0;
        const int code = app.exit(e);
        return ExitAfterPrinting(code, errno);
    } catch (const CLI::CallForVersion& e) {
        errno = 0;
        const int code = app.exit(e);
        return ExitAfterPrinting(code, errno);
    } catch (const CLI::ParseError& e) {
        std::cerr << e.what() << "\n";
        std::cerr << "usage: kestrova-cli <";
        for (std::size_t i = 0; i < commands.size(); ++i)
            std::cerr << (i ? "|" : "") << commands[i].first->get_name();
        std::cerr << "> [options]  (kestrova-cli --help)\n";
        return ExitUsage;
    }
    for (auto& [sub, run] : commands) {
        if (!sub->parsed()) continue;
        int code = ExitError;
        try {
            code = run();
        } catch (const CLI::ParseError& e) {
            std::cerr << e.what() << "\n";
            code = ExitUsage;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            code = ExitError;
        }
        // Output that never reached its file is no success: scripts record the exit code.
        return ExitAfterPrinting(code);
    }
    return ExitUsage;
}
