/*
 * Reads the account from the given options, keeping each built-in value unless its key holds an
 * acceptable one: a finite size above 0 and at most 1e12, a finite risk above 0 and at most 100,
 * and a currency of exactly three letters.
 */
#include "app/AccountSettings.h"

#include "app/OptionsStore.h"

#include <cmath>

namespace kestrova {

TAccount ReadAccountSettings(const TIniFile& options) {
    TAccount account{DefaultAccountSize, DefaultRiskPercent, DefaultAccountCurrency};
    const double size = options.ReadFloat(AccountSection, "Size", DefaultAccountSize);
    if (std::isfinite(size) && size > 0 && size <= 1e12) account.Size = size;
    const double risk = options.ReadFloat(AccountSection, "RiskPercent", DefaultRiskPercent);
    if (std::isfinite(risk) && risk > 0 && risk <= 100) account.RiskPercent = risk;
    std::string currency = options.ReadString(AccountSection, "Currency", DefaultAccountCurrency);
    // Only ASCII a to z are raised, so "eur" is kept as "EUR", while " EUR" or "EURO" fails the
    // test below and leaves "USD".
    for (char& c : currency)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (currency.size() == 3 && currency.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
        account.Currency = currency;
    return account;
}

TAccount ReadAccountSettings() {
    return ReadAccountSettings(LoadOptions());
}

bool HasAccountSettings(const TIniFile& options) {
    return options.HasSection(AccountSection);
}

} // namespace kestrova
