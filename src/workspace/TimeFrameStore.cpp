/*
 * Stores a workspace's pip distances and decimals, and an instrument's per-time-frame settings,
 * skipping writes that would change nothing. Time-frame values go to the options file's Main
 * section. Instrument values go to the instruments book, or, while the options file is read-only,
 * into a process-wide map guarded by a mutex. ReadInstrumentSection consults that map before the
 * stored section, and ReadInstrumentParams lays the section's fields over a fallback.
 */
#include "workspace/TimeFrameStore.h"

#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"
#include "base/IniFile.h"
#include "base/NumberText.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kestrova {

void StoreTimeFrameParams(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals) {
    const TIniFile stored = LoadOptions();
    const std::string index = FormatInt(TimeFrameIndex(timeFrame));
    // Compares the stored text with the value formatted the same way. A stored "30" matches 30,
    // but a missing key or differently written text counts as changed and leads to a write.
    auto holds = [&stored](const std::string& key, int value) {
        const std::optional<std::string> text = stored.Find("Main", key);
        return text && *text == FormatInt(value);
    };
    if (holds("StopLoss" + index, stopLoss) && holds("TakeProfit" + index, takeProfit) &&
        holds("Decimals", decimals))
        return;
    WriteTimeFrameParams(timeFrame, stopLoss, takeProfit, decimals);
}

namespace {

// What a process that only reads the options stored for its instruments.
struct TInstrumentOverlay {
    std::mutex Lock;
    // Keyed by instrument name and kept for the whole process, so later reads in the same process
    // see earlier stores.
    std::map<std::string, TInstrumentSettings> Sections;
};

TInstrumentOverlay& InstrumentOverlay() {
    static TInstrumentOverlay overlay;
    return overlay;
}

} // namespace

void StoreInstrumentParams(const std::string& instrument, TTimeFrame timeFrame, int stopLoss, int takeProfit,
                           int decimals) {
    const auto i = static_cast<std::size_t>(TimeFrameIndex(timeFrame));
    auto put = [&](TInstrumentSettings& settings) {
        if (settings.Name.empty()) settings.Name = instrument;
        settings.Decimals = decimals;
        settings.StopLoss[i] = stopLoss;
        settings.TakeProfit[i] = takeProfit;
    };
    if (OptionsFileReadOnly()) {
        TInstrumentOverlay& overlay = InstrumentOverlay();
        std::lock_guard<std::mutex> hold(overlay.Lock);
        auto [at, added] = overlay.Sections.try_emplace(instrument);
        // The first store for an instrument seeds its entry from the stored settings, so fields
        // this call does not set keep their stored values.
        if (added) at->second = ReadInstrumentSettings(instrument).value_or(TInstrumentSettings{});
        put(at->second);
        return;
    }
    TInstrumentBook book = TInstrumentBook::Load();
    TInstrumentSettings settings = book.Find(instrument).value_or(TInstrumentSettings{});
    const TInstrumentSettings before = settings;
    put(settings);
    // The book is saved only when put actually changed something.
    if (settings == before) return;
    book.Put(settings);
    book.Save();
}

std::optional<TInstrumentSettings> ReadInstrumentSection(const std::string& instrument) {
    {
        TInstrumentOverlay& overlay = InstrumentOverlay();
        std::lock_guard<std::mutex> hold(overlay.Lock);
        if (OptionsFileReadOnly()) {
            const auto at = overlay.Sections.find(instrument);
            if (at != overlay.Sections.end()) return at->second;
        }
    }
    return ReadInstrumentSettings(instrument);
}

TTimeFrameParams ReadInstrumentParams(const std::string& instrument, TTimeFrame timeFrame,
                                      TTimeFrameParams fallback) {
    const std::optional<TInstrumentSettings> section = ReadInstrumentSection(instrument);
    if (!section) return fallback;
    const auto i = static_cast<std::size_t>(TimeFrameIndex(timeFrame));
    // Each field falls back on its own: with a fallback StopLoss of 40, an empty slot keeps 40 and
    // a stored 25 gives 25.
    fallback.StopLoss = section->StopLoss[i].value_or(fallback.StopLoss);
    fallback.TakeProfit = section->TakeProfit[i].value_or(fallback.TakeProfit);
    fallback.Decimals = section->Decimals.value_or(fallback.Decimals);
    return fallback;
}

} // namespace kestrova
