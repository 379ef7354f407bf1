#include "cli/LoadFile.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/ForwardingPrompt.h"
#include "base/NumberText.h"
#include "forms/InputLimits.h"
#include "prices/PriceFileReaders.h"

#include "base/ForwardingPrompt.h"
#include "base/Text.h"
#include "prices/ExportDetection.h"
#include <charconv>
#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <optional>

namespace kestrova::cli {

namespace {

// "H1" → "3"; a number is left for the range check.
std::string TimeFrameIndexText(std::string& text) {
    if (const std::optional<TTimeFrame> frame = TimeFrameOfCode(text))
        text = FormatInt(TimeFrameIndex(*frame));
    return {};
}

bool IsPriceExport(const std::string& file) {
    const std::string extension = UpperCaseAscii(ExtensionOf(file));
    return extension == ".CSV" || extension == ".XML" || extension == ".TXT";
}

// Types the flags over what the load took from the export, and what it tells where no flag was
// given (a time frame brings the options file's decimals and distances: the others are typed
// after it). Should the rows have been written with other decimals, the export is loaded again.
void TypeDetected(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::optional<std::string>& column,
                  const TTypedParameters& p, TRunSettings& s) {
    if (!ws.ExportDetection()) return; // the load stopped before it
    const TExportDetection& detected = *ws.ExportDetection();
    s.ExportRead = true;
    s.TimeFrameDetected = detected.TimeFrame.has_value();
    s.TypicalMove = detected.TypicalMove;
    s.Digits = detected.Digits;
    if (!detected.Instrument.Symbol.empty()) s.Instrument = detected.Instrument.Symbol;
    const int loadedDecimals = ws.Decimals();
    TTypedParameters typed = p;
    if (!typed.TimeFrame && detected.TimeFrame) {
        typed.TimeFrame = detected.TimeFrame;
        s.TimeFrameFrom = TSettingSource::Export;
    }
    if (!typed.Decimals && detected.Decimals) {
        typed.Decimals = detected.Decimals;
        s.DecimalsFrom = TSettingSource::Export;
    }
    TypeParameters(ws, typed);
    if (ws.Decimals() != loadedDecimals && ws.LongTermSource().Count() >= 10)
        LoadIntoWorkspace(ws, prompt, *s.File, column);
}

} // namespace

void AddColumnOption(CLI::App& sub, std::optional<std::string>& column) {
    sub.add_option("--column", column,
                   "answer to the column prompt of an unusual export (the zero-based column of the price)");
}

CLI::Validator PipDistance() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Whole numbers as the workspace reads them ("12", " 12", "0x0C") must lie within the
            // bounds; a text that is none fails as the workspace's conversion error.
            const std::optional<int> pips = TryParseInteger(text);
            if (!pips) {
                if (!text.empty() && text.find_first_not_of(" +-0123456789") == std::string::npos)
                    return fmt::format("'{}' is outside {}..{} pips", text, MinPipDistance, MaxPipDistance);
                return {};
            }
            if (*pips < MinPipDistance || *pips > MaxPipDistance)
                return fmt::format("{} is outside {}..{} pips", *pips, MinPipDistance, MaxPipDistance);
            return {};
        },
        fmt::format("PIPS {}..{}", MinPipDistance, MaxPipDistance));
}

CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t seed = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                return fmt::format("'{}' is no seed: a whole number from 0 to {} is needed", text,
                                   std::numeric_limits<std::uint64_t>::max());
            return {};
        },
        fmt::format("0..{}", std::numeric_limits<std::uint64_t>::max()));
}

void AddParameterOptions(CLI::App& sub, TTypedParameters& p) {
    sub.add_option("--decimals", p.Decimals, "decimals of a pip (default: read from the export)")
        ->check(CLI::Range(1, 5));
    sub.add_option("--timeframe", p.TimeFrame,
                   "time frame M5 M15 M30 H1 H4 D1 W1, or 0..6 (default: read from the export)")
        ->transform(CLI::Validator(TimeFrameIndexText, "", ""))
        ->check(CLI::Range(0, 6));
    sub.add_option("--stop-loss", p.StopLoss, "stop-loss distance in pips")->check(PipDistance());
    sub.add_option("--take-profit", p.TakeProfit, "take-profit distance in pips")->check(PipDistance());
}

void TypeParameters(TWorkspaceLogic& ws, const TTypedParameters& p) {
    if (p.TimeFrame) ws.SetTimeFrame(ClampedTimeFrame(*p.TimeFrame));
    if (p.Decimals) ws.SetDecimals(*p.Decimals);
    if (p.StopLoss) ws.SetStopLossText(*p.StopLoss);
    if (p.TakeProfit) ws.SetTakeProfitText(*p.TakeProfit);
}

namespace {

// Without --column nobody can answer the column prompt: a row too short for the price column
// ends the load with an error naming the row instead of reading another column.
class TNoColumnPrompt : public TForwardingPrompt {
public:
    explicit TNoColumnPrompt(IUserPrompt& inner) : TForwardingPrompt(inner) { SetPrompt(this); }
    ~TNoColumnPrompt() override { SetPrompt(&Next()); }
    TNoColumnPrompt(const TNoColumnPrompt&) = delete;
    TNoColumnPrompt& operator=(const TNoColumnPrompt&) = delete;

    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        throw EColumnNotAnswered();
    }
};

} // namespace

TRunSettings PrepareSettings(TWorkspaceLogic& ws, const std::string& file, const TTypedParameters& p) {
    TRunSettings s;
    if (!file.empty()) s.File = file;
    // Without --decimals the load takes the export's decimals before it writes the rows; with it
    // the rows are written with the flag's.
    ws.AdoptExportSettings = !p.Decimals;
    if (p.TimeFrame) s.TimeFrameFrom = TSettingSource::Flag;
    if (p.Decimals) s.DecimalsFrom = TSettingSource::Flag;
    if (p.StopLoss) s.StopLossFrom = TSettingSource::Flag;
    if (p.TakeProfit) s.TakeProfitFrom = TSettingSource::Flag;
    TypeParameters(ws, p);
    return s;
}

void CompleteSettings(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::optional<std::string>& column,
                      const TTypedParameters& p, TRunSettings& s) {
    if (s.File && IsPriceExport(*s.File)) {
        TypeDetected(ws, prompt, column, p, s);
    } else if (s.File) {
        // A workspace file brings its own time frame, and with it the stored parameters: the
        // options given win, as a trader would type them after loading.
        TypeParameters(ws, p);
    }
    s.TimeFrame = TimeFrameIndex(ws.TimeFrame());
    s.Decimals = ws.Decimals();
    s.StopLoss = TryParseInteger(ws.StopLossText()).value_or(0);
    s.TakeProfit = TryParseInteger(ws.TakeProfitText()).value_or(0);
}

void LoadIntoWorkspace(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::string& file,
                       const std::optional<std::string>& column) {
    prompt.StandingInput = column;
    prompt.FileNames.push_back(file);
    const std::size_t shownBefore = prompt.Shown.size();
    try {
        std::optional<TNoColumnPrompt> noColumn;
        if (!column) noColumn.emplace(prompt);
        ws.Load();
    } catch (const EShortPriceRow& e) {
        throw EShortPriceRow(std::string(e.what()) + "; --column N names the column to read");
    } catch (const EPriceColumnError&) {
        throw;
    } catch (const EListError&) {
        const std::size_t rows = ws.LongTermSource().Count();
        if (rows >= MinimumPriceRows) throw;
        throw ETooFewPriceRows(rows);
    }
    for (std::size_t i = shownBefore; i < prompt.Shown.size(); ++i)
        if (prompt.Shown[i].Kind == "message") throw EKestrovaError(prompt.Shown[i].Text);
}

} // namespace kestrova::cli
