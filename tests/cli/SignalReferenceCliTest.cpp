// Signals of prices below 500 printed by an earlier build, kept in tests/data/signal_reference:
// the same prices, settings and seed must give the same output, number for number. The settings
// name the program's version and the file as given: those two are compared without the version
// and the fixtures' folder. The earlier build named the built-in distances "options"; the run
// has an options file that holds no key, so they are the options' here too. The warnings follow
// rules that came later: they are compared on their own.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

struct TReferenceCase {
    const char* Fixture;
    std::vector<std::string> Args;
    std::size_t Warnings = 0; // as the rules stand now
};

const TReferenceCase ReferenceCases[] = {
    {"eur.json",
     {"--short", "1.3358,1.3355,1.3358,1.3357,1.33575,1.33565,1.3357,1.3357,1.33569,1.33568", "--long",
      "1.31,1.34,1.32,1.35,1.33,1.36,1.34,1.37,1.35,1.3568", "--seed", "7"}},
    {"yen.json",
     {"--short", "110.12,110.35,110.28,110.51,110.44,110.62,110.58,110.71,110.66,110.83", "--long",
      "108.5,111.2,109.4,112.0,110.1,112.6,110.9,113.1,111.5,110.83", "--decimals", "2", "--seed", "11"}},
    {"stock.json",
     {"--short", "481.5,483.2,482.7,486.1,488.4,487.9,490.3,493.8,495.2,499.9", "--long",
      "452,471,460,478,466,485,474,492,481,499.9", "--decimals", "2", "--timeframe", "5", "--seed", "3"}},
    {"file60.json",
     {DataFile("import_metatrader_60.csv"), "--decimals", "5", "--timeframe", "1", "--seed", "5"},
     // 30 pips of 0.00001 lie below the export's median move from one row to the next (0.00078).
     2},
};

// The output without its "warnings" array, and that array.
std::pair<std::string, std::string> SplitOffWarnings(const std::string& json) {
    const std::string key = R"(,"warnings":[)";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return {json, ""};
    std::size_t end = at + key.size();
    for (bool quoted = false; end < json.size(); ++end) {
        if (json[end] == '\\')
            ++end;
        else if (json[end] == '"')
            quoted = !quoted;
        else if (json[end] == ']' && !quoted)
            break;
    }
    return {json.substr(0, at) + json.substr(end + 1), json.substr(at + 1, end - at)};
}

std::string WithoutVersionAndFolder(const std::string& json) {
    std::string text = json;
    const std::string key = R"("version":")";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        const std::size_t end = text.find('"', at + key.size());
        if (end == std::string::npos) break;
        text.erase(at + key.size(), end - at - key.size());
    }
    const std::string folder = DataFile("");
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.erase(at, folder.size());
    return text;
}

} // namespace

TEST(SignalReferenceCliTest, PricesBelowFiveHundredGiveTheEarlierResults) {
    TTempDir dir;
    const std::string cli = dir.File("kestrova-cli");
    std::filesystem::copy_file(KESTROVA_CLI_PATH, cli);
    dir.Write("SYS", "[Main]\r\n");
    for (const TReferenceCase& c : ReferenceCases) {
        SCOPED_TRACE(c.Fixture);
        std::vector<std::string> args = {"signal"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back("--json");
        const auto r = RunProcess(cli, args);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const auto [now, nowWarnings] = SplitOffWarnings(WithoutVersionAndFolder(r.Out));
        const auto [then, thenWarnings] = SplitOffWarnings(
            WithoutVersionAndFolder(ReadFile(DataFile(std::string("signal_reference/") + c.Fixture))));
        EXPECT_EQ(now, then);
        EXPECT_EQ(thenWarnings, R"("warnings":[])");
        EXPECT_EQ(nlohmann::json::parse("{" + nowWarnings + "}")["warnings"].size(), c.Warnings)
            << nowWarnings;
    }
}
