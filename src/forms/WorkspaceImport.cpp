// The open command of a workspace: the user picks a price export or a workspace file, and the
// workspace is filled from it. An export's last ten prices go into both rows, its last fifty
// become the long-term prices and the support and resistance chart; what the export tells of
// itself (time frame, decimals, instrument) is taken before the rows are written.
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/PriceExport.h"
#include "prices/PriceFileReaders.h"
#include "prices/SettingsWarnings.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace kestrova {

namespace {

// The ten prices of a row, the same number as PricesPerRow; an export with fewer lines than this
// cannot be loaded at all.
constexpr std::size_t RowLength = 10;

// Runs the view's refresh however the command ends.
class TRefreshOnExit {
public:
    // Holds a reference to the hook rather than a copy, so the refresh that runs is whatever
    // OnChanged holds when the scope ends; an empty hook is skipped.
    explicit TRefreshOnExit(const std::function<void()>& refresh) : Refresh_(refresh) {}
    ~TRefreshOnExit() {
        if (Refresh_) Refresh_();
    }
    // Not copyable, so the refresh runs once, when the single object leaves its scope.
    TRefreshOnExit(const TRefreshOnExit&) = delete;
    TRefreshOnExit& operator=(const TRefreshOnExit&) = delete;

private:
    const std::function<void()>& Refresh_;
};

} // namespace

void TWorkspaceLogic::CheckLoadable(const TLineList& source) {
    if (source.Count() < RowLength) throw ETooFewPriceRows(source.Count());
    for (std::size_t i = source.Count() - std::min(source.Count(), MaxLongTermPrices); i < source.Count();
         ++i)
        ParsePrice(source[i]);
}

// Writes the short row first, then copies its texts into the long row, so both rows show the same
// ten prices already rounded to Decimals_. Each SetPriceText runs PriceChanged and Changed. The
// long-term prices are parsed again from the lines and are not rounded.
void TWorkspaceLogic::FillFromSource() {
    const TLineList& source = LongTermSource_;
    const long long count = static_cast<long long>(source.Count());
    if (count < static_cast<long long>(RowLength)) throw ETooFewPriceRows(source.Count());
    const std::size_t first = source.Count() - RowLength;
    for (std::size_t k = 0; k < RowLength; ++k) {
        const double price = ParsePrice(source[first + k]);
        SetPriceText(THorizon::Short, static_cast<int>(k), FormatFixed(price, Decimals_));
    }
    for (std::size_t k = 0; k < RowLength; ++k)
        SetPriceText(THorizon::Long, static_cast<int>(k), PriceText(THorizon::Short, static_cast<int>(k)));

    // Chart gets one slot more than the prices, for the predicted price. Series and Chart are only
    // sized here; the calculation fills their values.
    TWorkspaceHorizon& longTerm = Row(THorizon::Long);
    longTerm.NoData = false;
    const std::size_t n = std::min(source.Count(), MaxLongTermPrices);
    longTerm.Prices.resize(n);
    longTerm.Series.resize(n);
    longTerm.Chart.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        longTerm.Prices[i] = ParsePrice(source[source.Count() - n + i]);
    // The support and resistance chart, when there is one, shows the same long-term prices.
    if (TChartSeries* series = SupportPriceSeries()) series->Assign(longTerm.Prices);
}

// Stores the request before Load so that ImportPriceFile takes the named file instead of showing
// the open dialog. TForget clears it when Load returns or throws, so a later Load shows the dialog
// again.
void TWorkspaceLogic::Open(const std::string& file, const TGivenSettings& given,
                           const TColumnPrompt& column) {
    if (RefuseWhileCalculating()) return;
    OpenRequest_ = TOpenRequest{file, given, column};
    struct TForget {
        std::optional<TOpenRequest>& Request;
        ~TForget() { Request.reset(); }
    } forget{OpenRequest_};
    // Load goes through the long-term mode: from Manual it switches to From File, and in From File
    // it runs ApplyLongTermMode again; either way ImportPriceFile runs.
    Load();
}

// Each present setting goes through its setter, so the change handling runs as for a user's edit.
// The time frame comes first because ApplyTimeFrame rewrites the decimals and distances, which the
// lines after it then override.
void TWorkspaceLogic::TypeSettings(const TGivenSettings& given) {
    if (given.TimeFrame) SetTimeFrame(*given.TimeFrame);
    if (given.Decimals) SetDecimals(*given.Decimals);
    if (given.StopLoss) SetStopLossText(FormatInt(*given.StopLoss));
    if (given.TakeProfit) SetTakeProfitText(FormatInt(*given.TakeProfit));
}

// For the workspace's own time frame the values on show win over the stored options; a distance
// text that is not an integer counts as 0, so a stop loss of "abc" resolves as 0.
TTimeFrameParams TWorkspaceLogic::ImportOptions(TTimeFrame timeFrame) const {
    if (timeFrame != TimeFrame()) return Options_.Read(timeFrame);
    return {TryParseInteger(StopLossText_).value_or(0), TryParseInteger(TakeProfitText_).value_or(0),
            Decimals_};
}

void TWorkspaceLogic::ImportPriceFile() {
    if (RefuseWhileCalculating()) return;
    // Declared before anything changes, so the view refreshes on every return and also when an
    // error is thrown on.
    TRefreshOnExit refresh(OnChanged);
    const std::string captionBefore = Caption;
    const bool loadedBefore = ModeSelectorOnBand;
    Caption = "Calculate";
    Changed();
    const std::optional<TOpenRequest> request = OpenRequest_;
    const std::optional<std::string> chosen =
        request ? std::optional<std::string>(request->File) : Prompt().OpenFile(PriceFileFilters());
    // A cancelled dialog sets the mode back to Manual, which hides the band and takes the selector
    // off it.
    if (!chosen) {
        SetLongTermMode(ModeManual);
        return;
    }
    const std::string& fileName = *chosen;
    const TGivenSettings given = request ? request->Given : TGivenSettings{};
    // Compared in upper case, so ".sav" and ".Sav" also count as workspace files.
    const bool workspaceFile = UpperCaseAscii(ExtensionOf(fileName)) == ".SAV";

    // All or nothing: the file is read and checked before the workspace changes, so that a file
    // that cannot be loaded leaves the workspace as it was (and the band of a first load closes,
    // as after a cancelled dialog) rather than half loaded under a band saying it was loaded.
    const auto giveUp = [&] {
        Caption = captionBefore;
        // Only a first load goes back to Manual; a workspace that already showed a loaded file
        // keeps its mode and band.
        if (!loadedBefore) SetLongTermMode(ModeManual);
        Changed();
    };
    std::optional<TWorkspaceDocument> document;
    std::optional<TPriceExport> read;
    try {
        // A name that is neither a workspace file nor a price export leaves both document and read
        // empty, which the check after the try block reports as unsupported.
        if (workspaceFile) {
            document = OpenWorkspaceDocument(fileName);
        } else if (IsPriceExportName(fileName)) {
            read = ReadPriceExportFile(fileName, request ? request->Column : TColumnPrompt::Ask);
            CheckLoadable(read->History);
        }
    } catch (...) {
        giveUp();
        // The caption and mode are restored first, then the same error is thrown on to the caller.
        throw;
    }
    if (!workspaceFile && !read) {
        giveUp();
        ShowMessage("Information", "Unsupported file format!", TMsgIcon::Information);
        return;
    }

    // From here on the workspace is overwritten: every trace of the previous import is cleared
    // before the new one is applied, so nothing stale mixes with it.
    ModeSelectorOnBand = true;
    Caption = "Calculate - " + FileNameOf(fileName);
    LongTermSource_.Clear();
    SourceTimes_ = {};
    DropStaleResults();
    ExportDetection_.reset();
    Instrument_.clear();
    ImportSettings_.reset();
    ImportNotice.clear();
    ImportWarning.clear();

    if (document) {
        ShowDocument(*document);
        // Settings given with Open are typed over the document's own settings.
        TypeSettings(given);
        return;
    }
    // Only the history is moved out; the detection is still read from read below.
    LongTermSource_ = std::move(read->History);
    SourceTimes_ = ReadRowTimes(fileName, LongTermSource_.Count());
    ExportDetection_ = read->Detection;
    Instrument_ = read->Detection.Instrument.Symbol;
    // ImportOptions is passed as the lookup so that, for the current time frame, the values on
    // show count instead of the stored options.
    const TExportSettings settings = ResolveExportSettings(
        fileName, read->Detection, given, [this](TTimeFrame frame) { return ImportOptions(frame); },
        TimeFrame());
    // Applied before FillFromSource, so the rows are formatted with the decimals the import
    // settled on.
    ApplyImportSettings(settings, read->Detection);
    FillFromSource();
}

// Importing_ keeps StoreSettings, which ApplyDecimals calls, from writing the export's values to
// the options; TImportDone clears the flag on any exit, a thrown error included.
void TWorkspaceLogic::ApplyImportSettings(const TExportSettings& settings, const TExportDetection& detected) {
    const TInstrument& instrument = detected.Instrument;
    // What an export brings is no change of the trader's: nothing is stored while it is applied.
    Importing_ = true;
    struct TImportDone {
        bool& Flag;
        ~TImportDone() { Flag = false; }
    } done{Importing_};
    // A time frame brings its distances and the options' decimals: the decimals after it, the
    // distances given last.
    if (settings.TimeFrame != TimeFrame_) SetTimeFrame(settings.TimeFrame);
    if (settings.Decimals != Decimals_) SetDecimals(settings.Decimals);
    // Distances given, the instrument's own or fitted to the export replace those of the time frame.
    const auto own = [](TSettingSource source) {
        return source == TSettingSource::Flag || source == TSettingSource::Instrument ||
               source == TSettingSource::Fitted;
    };
    if (own(settings.StopLossFrom)) SetStopLossText(FormatInt(settings.StopLoss));
    if (own(settings.TakeProfitFrom)) SetTakeProfitText(FormatInt(settings.TakeProfit));
    if (instrument.Market && *instrument.Market != Market_) SetMarket(*instrument.Market);
    if (instrument.Currency && *instrument.Currency != Currency_) SetCurrency(*instrument.Currency);
    // Assigned after the setters because each setter resets the source of its own field.
    Sources_ = {settings.TimeFrameFrom, settings.DecimalsFrom, settings.StopLossFrom,
                settings.TakeProfitFrom};
    ImportSettings_ = settings;
    // Records the distances actually on show, which differ from the resolved ones whenever the
    // time frame's distances were kept.
    ImportSettings_->StopLoss = TryParseInteger(StopLossText_).value_or(0);
    ImportSettings_->TakeProfit = TryParseInteger(TakeProfitText_).value_or(0);

    std::vector<std::string> parts;
    if (!instrument.Symbol.empty()) parts.push_back(instrument.Symbol);
    parts.push_back(detected.TimeFrame ? std::string(TimeFrameName(*detected.TimeFrame))
                                       : fmt::format("time frame not told by the export ({} kept)",
                                                     TimeFrameName(TimeFrame())));
    // Decimals_ is the value now in use, which may differ from the digits the export's prices were
    // written with.
    parts.push_back(detected.Digits
                        ? fmt::format("{} decimals (prices written with {})", Decimals_, *detected.Digits)
                        : fmt::format("{} decimals", Decimals_));
    ImportNotice = fmt::format("{}", fmt::join(parts, ", "));

    // A single Changed at the end, which also recomputes ImportWarning from the settings just
    // taken.
    Changed();
}

void TWorkspaceLogic::UpdateWarnings() {
    // No warning without an import, or once the mode went back to Manual.
    if (!ImportSettings_ || Mode_ != ModeFromFile) {
        ImportWarning.clear();
        return;
    }
    TExportSettings shown = *ImportSettings_;
    shown.TimeFrame = TimeFrame();
    shown.Decimals = Decimals_;
    // A time frame the trader chose after the import settles what the file name and rows told.
    if (shown.TimeFrame != ImportSettings_->TimeFrame) shown.NameTimeFrame.reset();
    const std::optional<int> stopLoss = TryParseInteger(StopLossText_);
    const std::optional<int> takeProfit = TryParseInteger(TakeProfitText_);
    // A distance text that is not an integer counts as 0 here; the switch below then drops the
    // warnings about that distance instead of comparing against 0.
    shown.StopLoss = stopLoss.value_or(0);
    shown.TakeProfit = takeProfit.value_or(0);
    std::vector<std::string> texts;
    for (TSettingsWarning& w : SettingsWarningsOf(shown)) {
        switch (w.Kind) {
        case TSettingsWarningKind::TimeFrameUnknown: // the notice says so
            continue;
        case TSettingsWarningKind::StopLossBelowRowMove:
            if (!stopLoss) continue;
            break;
        case TSettingsWarningKind::TakeProfitBelowRowMove:
        case TSettingsWarningKind::TakeProfitRarelyReached:
            if (!takeProfit) continue;
            break;
        case TSettingsWarningKind::TimeFramesDisagree:
            break;
        }
        texts.push_back(std::move(w.Text));
    }
    // Joined with single spaces; empty when no warning remains.
    ImportWarning = fmt::format("{}", fmt::join(texts, " "));
}

namespace {

// A setting's source in the window's words.
const char* SourceWord(const std::optional<TSettingSource>& source) {
    // No source means the value was typed; Flag reads "given", and every other source uses its
    // name from SettingSourceName.
    if (!source) return "typed";
    if (*source == TSettingSource::Flag) return "given";
    return SettingSourceName(*source);
}

} // namespace

// Groups the fields by their source words in order of first appearance. Example: time frame Flag,
// decimals and both distances with no source give sameDistances true, the entries (time frame,
// given), (decimals, typed), (distances, typed) and a skipped null, hence "Time frame: given;
// decimals, distances: typed".
std::string TWorkspaceLogic::SourcesNotice() const {
    if (!ImportSettings_ || Mode_ != ModeFromFile) return {};
    // The settings grouped by where they came from, in the order of the fields.
    const bool sameDistances =
        SourceWord(Sources_.StopLoss) == std::string_view(SourceWord(Sources_.TakeProfit));
    const std::pair<const char*, const char*> settings[] = {
        {"time frame", SourceWord(Sources_.TimeFrame)},
        {"decimals", SourceWord(Sources_.Decimals)},
        {sameDistances ? "distances" : "stop loss", SourceWord(Sources_.StopLoss)},
        {sameDistances ? nullptr : "take profit", SourceWord(Sources_.TakeProfit)},
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const auto& setting : settings) {
        const char* const name = setting.first;
        const char* const source = setting.second;
        if (!name) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&source](const auto& g) { return g.first == source; });
        if (group == groups.end()) group = groups.insert(groups.end(), {source, {}});
        group->second.emplace_back(name);
    }
    std::vector<std::string> parts;
    for (const auto& [source, names] : groups)
        parts.push_back(fmt::format("{}: {}", fmt::join(names, ", "), source));
    std::string text = fmt::format("{}", fmt::join(parts, "; "));
    // The time-frame entry is always present, so the text is never empty; its first letter, a
    // lower-case ASCII letter, is raised to upper case.
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

bool TWorkspaceLogic::CanFitDistances() const {
    return Mode_ == ModeFromFile && ImportSettings_.has_value() && !Calculating_;
}

void TWorkspaceLogic::FitDistancesToExport() {
    if (RefuseWhileCalculating() || !CanFitDistances()) return;
    // Fitting works from the median move the import recorded and yields none when the export has
    // too few rows.
    const std::optional<TFittedDistances> fitted = FitDistances(ImportSettings_->HoldMoveMedian, Decimals_);
    if (!fitted) {
        ShowMessage(
            "Information",
            fmt::format("The export holds too few prices to fit distances to it: at least {} are needed.",
                        HoldRows + 1),
            TMsgIcon::Information);
        return;
    }
    SetStopLossText(FormatInt(fitted->StopLoss));
    SetTakeProfitText(FormatInt(fitted->TakeProfit));
    // Set after the setters, which reset both sources to typed.
    Sources_.StopLoss = TSettingSource::Fitted;
    Sources_.TakeProfit = TSettingSource::Fitted;
    // Stored only while an instrument is shown, which the check at the top already requires
    // through ModeFromFile.
    if (!InstrumentShown().empty()) StoreSettings(fitted->StopLoss, fitted->TakeProfit);
    Changed();
}

} // namespace kestrova
