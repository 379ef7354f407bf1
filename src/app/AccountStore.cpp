/*
 * Turns the account section of the options file into optional values and back. SizeOf, CurrencyOf
 * and RiskOf trim blanks and give nothing for a value out of bounds. The refusal texts use the
 * same parsers, so a typed value that is not refused reads back as set. While the options file is
 * read-only, writes go to a process-wide overlay guarded by a mutex and reads return it; once the
 * file is writable, the next read drops it.
 */
#include "app/AccountStore.h"

#include "app/OptionsStore.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/Text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <mutex>

namespace kestrova {

namespace {

constexpr const char* Section = "Account";

// The account written while the options file is only read.
struct TAccountOverlay {
    std::mutex Lock;
    std::optional<TAccountSettings> Account;
};

TAccountOverlay& AccountOverlay() {
    static TAccountOverlay overlay;
    return overlay;
}

std::optional<double> SizeOf(std::string_view text) {
    const std::optional<double> value = TryParsePrice(TrimBlanks(text));
    // The negated comparison also turns NaN away; the bound is strict, so 1e15 is refused, while
    // RiskOf accepts 100 itself.
    if (!value || !std::isfinite(*value) || !(*value > 0) || *value >= 1e15) return std::nullopt;
    return value;
}

std::optional<double> RiskOf(std::string_view text) {
    const std::optional<double> value = TryParsePrice(TrimBlanks(text));
    if (!value || !std::isfinite(*value) || !(*value > 0) || *value > 100) return std::nullopt;
    return value;
}

std::optional<std::string> CurrencyOf(std::string_view text) {
    const std::string code = UpperCaseAscii(std::string(TrimBlanks(text)));
    if (code.size() != 3 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return std::nullopt;
    return code;
}

bool Blank(std::string_view text) {
    return TrimBlanks(text).empty();
}

} // namespace

std::optional<TAccount> SizingAccountOf(const TAccountSettings& account) {
    if (!account.Complete()) return std::nullopt;
    return TAccount{*account.Size, *account.RiskPercent, *account.Currency};
}

TAccountSettings ReadAccountSettings() {
    {
        TAccountOverlay& overlay = AccountOverlay();
        std::lock_guard<std::mutex> hold(overlay.Lock);
        // Once the file is writable again, an account held in memory is discarded rather than
        // written to the file.
        if (!OptionsFileReadOnly())
            overlay.Account.reset();
        else if (overlay.Account)
            return *overlay.Account;
    }
    const TIniFile ini = LoadOptions();
    TAccountSettings account;
    // A key present but unreadable becomes nullopt, the same as an absent key; for example
    // Size=abc leaves Size unset.
    if (const auto text = ini.Find(Section, "Size")) account.Size = SizeOf(*text);
    if (const auto text = ini.Find(Section, "Currency")) account.Currency = CurrencyOf(*text);
    if (const auto text = ini.Find(Section, "RiskPercent")) account.RiskPercent = RiskOf(*text);
    return account;
}

void WriteAccountSettings(const TAccountSettings& account) {
    if (OptionsFileReadOnly()) {
        TAccountOverlay& overlay = AccountOverlay();
        std::lock_guard<std::mutex> hold(overlay.Lock);
        overlay.Account = account;
        return;
    }
    // An unchanged account leaves the file untouched; the overlay is not in use here, so this
    // compares against the file itself.
    if (ReadAccountSettings() == account) return;
    TIniFile ini = LoadOptions();
    // Erasing the whole section first removes the keys the account does not set, and any other
    // keys the section held.
    ini.EraseSection(Section);
    if (account.Size) ini.WriteFloat(Section, "Size", *account.Size);
    if (account.Currency) ini.WriteString(Section, "Currency", *account.Currency);
    if (account.RiskPercent) ini.WriteFloat(Section, "RiskPercent", *account.RiskPercent);
    MakeConfigFolder();
    ini.Save(OptionsFilePath());
}

std::string AccountSizeRefusal(std::string_view text) {
    // Blank text gives no refusal: "  " returns empty, while "0" or "-5" returns the message.
    if (Blank(text) || SizeOf(text)) return {};
    return fmt::format("The account size must be a number above 0, not '{}'.", text);
}

std::string AccountCurrencyRefusal(std::string_view text) {
    if (Blank(text) || CurrencyOf(text)) return {};
    return fmt::format("The account currency must be a code of three letters such as USD, not '{}'.", text);
}

std::string RiskPercentRefusal(std::string_view text) {
    if (Blank(text) || RiskOf(text)) return {};
    return fmt::format("The risk per trade must be a percentage above 0 and at most 100, not '{}'.", text);
}

} // namespace kestrova
