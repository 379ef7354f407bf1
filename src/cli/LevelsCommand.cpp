// kestrova-cli levels: a new workspace loads a file, then the support and resistance window
// builds its trend, support and resistance lines over a period of the long-term prices.

#include "cli/CliCommand.h"
#include "cli/LoadFile.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "forms/SupportLinesLogic.h"
#include "forms/ToolWorkspace.h"

#include <iostream>
#include <memory>

namespace kestrova::cli {

namespace {

// Start and End stay texts and are handed to the period dialog as a user would type them. They
// default to positions 0 and 49.
struct TLevelsOptions {
    std::string File;
    std::string Start = "0";
    std::string End = "49";
    std::optional<std::string> Column;
    bool Json = false;
};

// Each point becomes a two-element array [X, Y], in the order the series holds them.
nlohmann::json Line(const TChartSeries& series) {
    nlohmann::json points = nlohmann::json::array();
    for (const auto& p : series.Points())
        points.push_back({p.X, p.Y});
    return points;
}

void PrintLine(const char* title, const TChartSeries& series, int decimals) {
    std::cout << title;
    for (const auto& p : series.Points())
        std::cout << "  (" << p.X << ", " << FormatFixed(p.Y, decimals + 1, 0) << ")";
    std::cout << "\n";
}

int RunLevels(const TLevelsOptions& o) {
    TScriptedPrompt prompt;
    TSupportLinesLogic window;
    TWorkspaceLogic ws;
    // The window finds its workspace through the provider, which must be set before BuildLines.
    // TRestore clears it on every exit, including a thrown error, so no pointer to the local ws
    // remains.
    SetActiveWorkspaceProvider([&ws]() -> TToolWorkspace* { return &ws; });
    struct TRestore {
        ~TRestore() { SetActiveWorkspaceProvider(nullptr); }
    } restore;

    // The decimals of the texts are read from the export, as for every command that loads one.
    TRunSettings settings = OpenInWorkspace(ws, prompt, o.File, {}, o.Column);
    // The period dialog is answered OK with Start and End instead of waiting for a user.
    window.PeriodDialog().ModalRunner = TLinesPeriodLogic::AnswerOk(o.Start, o.End);
    // Only boxes shown by BuildLines are checked. The first one of kind "message" ends the command
    // with its text.
    const std::size_t shownBefore = prompt.Shown.size();
    window.BuildLines();
    for (std::size_t i = shownBefore; i < prompt.Shown.size(); ++i)
        if (prompt.Shown[i].Kind == "message") throw EKestrovaError(prompt.Shown[i].Text);
    // With no fit, the command ends with the window's own no-data text.
    if (!window.LastFit()) throw EKestrovaError(TSupportLinesLogic::NoDataText);

    const TChartSeries& trend = window.Series(TSupportLinesLogic::TrendSeries);
    const TChartSeries& support = window.Series(TSupportLinesLogic::SupportSeries);
    const TChartSeries& resistance = window.Series(TSupportLinesLogic::ResistanceSeries);
    const double sigma = window.LastFit()->Sigma;
    if (o.Json) {
        PrintJson({{"trend", Line(trend)},
                   {"support", Line(support)},
                   {"resistance", Line(resistance)},
                   {"sigma", sigma}});
        return ExitOk;
    }
    // The period printed is the one the window holds after the dialog was answered.
    std::cout << "Period: " << window.StartPeriod() << " .. " << window.EndPeriod() << "\n";
    PrintLine("Trend line:       ", trend, ws.Decimals());
    PrintLine("Support level:    ", support, ws.Decimals());
    PrintLine("Resistance level: ", resistance, ws.Decimals());
    std::cout << "Sigma: " << FormatFixed(sigma, ws.Decimals() + 1, 0) << "\n";
    return ExitOk;
}

const TCommandRegistrar
    registrar("levels", "Support and resistance lines over a period of a file's long-term prices",
              [](CLI::App& sub) -> TCommandRunner {
                  auto o = std::make_shared<TLevelsOptions>();
                  sub.add_option("file", o->File, "the price export or workspace file to load")->required();
                  sub.add_option("--start", o->Start,
                                 "first price position of the period (0..50, default 0)");
                  sub.add_option("--end", o->End, "last price position of the period (0..49, default 49)");
                  AddColumnOption(sub, o->Column);
                  sub.add_flag("--json", o->Json, "print one JSON object");
                  return [o] { return RunLevels(*o); };
              });

} // namespace

} // namespace kestrova::cli
