#include "prices/ExportDetection.h"

#include "app/InstrumentStore.h"
#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/Instruments.h"
#include "base/NumberText.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "prices/FieldSplitter.h"
#include "prices/PriceFileLines.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

std::string UpperCase(std::string_view text) {
    return UpperCaseAscii(std::string(text));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The file name without its folders and extension, cut at '_', '-', '.' and blanks.
std::vector<std::string> NameTokens(std::string_view fileName) {
    std::string name = FileNameOf(std::string(fileName));
    name.resize(name.size() - ExtensionOf(name).size());
    std::vector<std::string> tokens;
    std::string token;
    for (char c : name) {
        if (c == '_' || c == '-' || c == '.' || c == ' ') {
            if (!token.empty()) tokens.push_back(std::move(token));
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

// A symbol of letters followed by the platform's period in minutes: "EURUSD60" → {"EURUSD", 60}.
struct TSymbolPeriod {
    std::string Symbol;
    long long Minutes = 0;
};

std::optional<TSymbolPeriod> SplitSymbolPeriod(std::string_view token) {
    std::size_t digits = token.size();
    while (digits > 0 && IsDigit(token[digits - 1]))
        --digits;
    if (digits == 0 || digits == token.size() || token.size() - digits > 5 || !IsLetter(token[digits - 1]))
        return std::nullopt;
    const std::optional<int> minutes = TryParseInteger(token.substr(digits));
    if (!minutes || !TimeFrameOfMinutes(*minutes)) return std::nullopt;
    return TSymbolPeriod{UpperCase(token.substr(0, digits)), *minutes};
}

// The time frame of a code token after the first one ("XAUUSD_H1"); the first token is the symbol.
std::optional<TTimeFrame> CodeTimeFrame(const std::vector<std::string>& tokens) {
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (const auto frame = TimeFrameOfCode(tokens[i])) return frame;
    return std::nullopt;
}

int CurrencyIndexOf(std::string_view name) {
    for (int i = 0; i < CurrencyCount; ++i)
        if (name == CurrencyNames[i]) return i;
    return CurrencyCount - 1; // "Other"
}

constexpr int ForexMarket = 0;

// A pair of currency codes or gold in a token, at its start or after what is no letter
// ("EURUSDm" → EURUSD, "#EURUSD60" → EURUSD, "H1GOLD" → GOLD); empty for none.
std::string PairOf(std::string_view token) {
    const std::string upper = UpperCase(token);
    for (std::size_t at = 0; at < upper.size(); ++at) {
        if (at > 0 && IsLetter(upper[at - 1])) continue;
        const std::string_view rest = std::string_view(upper).substr(at);
        if (rest.starts_with("GOLD")) return "GOLD";
        if (rest.size() >= 6 && IsCurrencyCode(rest.substr(0, 3)) && IsCurrencyCode(rest.substr(3, 3)) &&
            rest.substr(0, 3) != rest.substr(3, 3))
            return std::string(rest.substr(0, 6));
    }
    return {};
}

// Reads a number of 1..maxDigits digits at `at`; its digit count in `count`.
std::optional<int> ReadNumber(std::string_view text, std::size_t& at, int maxDigits, int& count) {
    int value = 0;
    count = 0;
    while (at < text.size() && IsDigit(text[at]) && count < maxDigits) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    if (count == 0 || (at < text.size() && IsDigit(text[at]))) return std::nullopt;
    return value;
}

// "hh:mm" or "hh:mm:ss" at `at`, in minutes of the day; seconds and their fraction are read past.
std::optional<int> ReadTime(std::string_view text, std::size_t& at) {
    int count = 0;
    const auto hours = ReadNumber(text, at, 2, count);
    if (!hours || *hours > 23 || at >= text.size() || text[at] != ':') return std::nullopt;
    ++at;
    const auto minutes = ReadNumber(text, at, 2, count);
    if (!minutes || count != 2 || *minutes > 59) return std::nullopt;
    if (at < text.size() && text[at] == ':') {
        ++at;
        const auto seconds = ReadNumber(text, at, 2, count);
        if (!seconds || count != 2 || *seconds > 60) return std::nullopt;
        if (at < text.size() && text[at] == '.') {
            ++at;
            while (at < text.size() && IsDigit(text[at]))
                ++at;
        }
    }
    return *hours * 60 + *minutes;
}

// A date at the start of text in days since 1970; `at` is left behind it.
std::optional<long long> ReadDate(std::string_view text, std::size_t& at) {
    int firstDigits = 0, secondDigits = 0, thirdDigits = 0;
    const auto first = ReadNumber(text, at, 4, firstDigits);
    if (!first || at >= text.size()) return std::nullopt;
    const char separator = text[at];
    if (separator != '.' && separator != '-' && separator != '/') return std::nullopt;
    ++at;
    const auto second = ReadNumber(text, at, 2, secondDigits);
    if (!second || at >= text.size() || text[at] != separator) return std::nullopt;
    ++at;
    const auto third = ReadNumber(text, at, 4, thirdDigits);
    if (!third) return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (firstDigits == 4) {
        year = *first;
        month = *second;
        day = *third;
    } else if (thirdDigits == 4 && firstDigits <= 2) {
        year = *third;
        day = *first;
        month = *second;
        if (separator == '/' && *first <= 12) std::swap(day, month); // month first, as US exports write it
    } else {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::optional<long long> Median(std::vector<long long> values) {
    if (values.empty()) return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::optional<double> MedianMove(const TLineList& closes) {
    const std::size_t count = closes.Count();
    const std::size_t first = count > DetectionRows + 1 ? count - DetectionRows - 1 : 0;
    std::vector<double> moves;
    std::optional<double> previous;
    for (std::size_t i = first; i < count; ++i) {
        std::string text(closes[i]);
        std::replace(text.begin(), text.end(), ',', '.');
        const std::optional<double> price = TryParsePrice(text);
        if (!price) continue;
        if (previous) moves.push_back(std::fabs(*price - *previous));
        previous = price;
    }
    if (moves.empty()) return std::nullopt;
    const auto middle = moves.begin() + static_cast<std::ptrdiff_t>(moves.size() / 2);
    std::nth_element(moves.begin(), middle, moves.end());
    return *middle;
}

// The value at the share of the sorted values (nearest rank: the smallest value with at least
// that share of the values at or below it).
double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The median: the middle value, or the mean of the two middle ones.
double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Keeps the time stamps of the last `limit` rows.
class TLastTimestamps {
public:
    explicit TLastTimestamps(std::size_t limit) : Limit_(limit) {}
    void Add(const std::vector<std::string_view>& fields) {
        const std::optional<long long> stamp = RowTimestamp(fields);
        if (!stamp) return;
        Stamps_.push_back(*stamp);
        if (Stamps_.size() > Limit_) Stamps_.pop_front();
    }
    std::vector<long long> Take() const { return {Stamps_.begin(), Stamps_.end()}; }

private:
    std::size_t Limit_;
    std::deque<long long> Stamps_;
};

// The spreadsheet XML keeps one cell a line or a whole row on one; a row ends at "</Row>". A
// row cut by the start of the tail tells no time or its own.
void AddXmlTimestamps(const std::vector<std::string_view>& lines, TLastTimestamps& stamps) {
    std::vector<std::string_view> cells;
    for (std::string_view line : lines) {
        std::size_t at = 0;
        for (;;) {
            const std::size_t data = line.find("<Data", at);
            const std::size_t rowEnd = line.find("</Row>", at);
            if (rowEnd != std::string_view::npos && (data == std::string_view::npos || rowEnd < data)) {
                stamps.Add(cells);
                cells.clear();
                at = rowEnd + 6;
                continue;
            }
            if (data == std::string_view::npos) break;
            const std::string_view cell = TextBetween(line.substr(data), ">", "</Data>");
            if (!cell.empty()) cells.push_back(cell);
            at = data + 5;
        }
    }
}

// The last `bytes` of a regular file (all of a smaller one), cut into lines; a line cut by the
// start of the tail is left out. Throws EInOutError when the file cannot be read, ENotTextFile
// for anything but a regular file.
std::vector<std::string_view> TailLines(const std::string& fileName, std::size_t bytes, std::string& buffer) {
    std::optional<TRegularFile> file;
    try {
        file.emplace(fileName);
    } catch (const ENotRegularFile&) {
        throw ENotTextFile(fileName);
    }
    const int fd = file->Descriptor();
    const auto size = static_cast<std::size_t>(file->Size());
    const std::size_t start = size > bytes ? size - bytes : 0;
    buffer.resize(size - start);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n =
            ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EInOutError::FromErrno(errno);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    buffer.resize(done);
    std::vector<std::string_view> lines;
    const std::string_view text = buffer;
    std::size_t begin = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n' && text[at] != '\r') continue;
        if (at > begin) lines.push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
    if (start > 0 && !lines.empty()) lines.erase(lines.begin());
    return lines;
}

} // namespace

const char* TimeFrameClueName(TTimeFrameClue clue) {
    switch (clue) {
    case TTimeFrameClue::FileName:
        return "file name";
    case TTimeFrameClue::Timestamps:
        return "rows";
    case TTimeFrameClue::None:
        break;
    }
    return "";
}

std::vector<double> HoldMoves(const TLineList& closes, std::size_t hold, std::size_t rows) {
    std::vector<double> prices;
    const std::size_t count = closes.Count();
    for (std::size_t i = count; i > 0 && prices.size() < rows; --i) {
        std::string text(closes[i - 1]);
        std::replace(text.begin(), text.end(), ',', '.');
        if (const std::optional<double> price = TryParsePrice(text)) prices.push_back(*price);
    }
    std::reverse(prices.begin(), prices.end());
    std::vector<double> moves;
    for (std::size_t t = 0; t + hold < prices.size(); ++t)
        moves.push_back(std::fabs(prices[t + hold] - prices[t]));
    return moves;
}

int WrittenDigits(std::string_view priceText) {
    const std::size_t mark = priceText.find_first_of(".,");
    if (mark == std::string_view::npos) return 0;
    int digits = 0;
    for (std::size_t i = mark + 1; i < priceText.size() && IsDigit(priceText[i]); ++i)
        ++digits;
    return digits;
}

int PipDecimalsOf(int digits) {
    const int decimals = digits == 5 || digits == 3 ? digits - 1 : digits;
    return std::clamp(decimals, 1, 5);
}

std::optional<TTimeFrame> TimeFrameOfFileName(std::string_view fileName) {
    const std::vector<std::string> tokens = NameTokens(fileName);
    if (tokens.empty()) return std::nullopt;
    if (const auto frame = CodeTimeFrame(tokens)) return frame;
    if (const auto split = SplitSymbolPeriod(tokens.front())) return TimeFrameOfMinutes(split->Minutes);
    return std::nullopt;
}

TInstrument InstrumentOfFileName(std::string_view fileName) {
    const std::vector<std::string> tokens = NameTokens(fileName);
    TInstrument instrument;
    for (const std::string& token : tokens) {
        const std::string pair = PairOf(token);
        if (pair.empty()) continue;
        instrument.Symbol = pair;
        instrument.Market = ForexMarket;
        if (pair == "GOLD" || pair.starts_with("XAU"))
            instrument.Currency = CurrencyIndexOf("GOLD");
        else
            instrument.Currency = CurrencyIndexOf(pair.substr(0, 3) + "/" + pair.substr(3));
        return instrument;
    }
    if (tokens.empty() || !IsLetter(tokens.front().front())) return instrument;
    // A symbol of one letter before a period ("s60.csv") names no instrument.
    if (CodeTimeFrame(tokens))
        instrument.Symbol = UpperCase(tokens.front());
    else if (const auto split = SplitSymbolPeriod(tokens.front()); split && split->Symbol.size() >= 2)
        instrument.Symbol = split->Symbol;
    return instrument;
}

std::optional<long long> RowTimestamp(const std::vector<std::string_view>& fields) {
    if (fields.empty()) return std::nullopt;
    std::string_view first = fields[0];
    while (!first.empty() && (first.front() == ' ' || first.front() == '"'))
        first.remove_prefix(1);
    std::size_t at = 0;
    const std::optional<long long> days = ReadDate(first, at);
    if (!days) return std::nullopt;
    std::optional<int> minutes;
    if (at < first.size() && (first[at] == ' ' || first[at] == 'T')) {
        while (at < first.size() && (first[at] == ' ' || first[at] == 'T'))
            ++at;
        minutes = ReadTime(first, at);
    } else if (fields.size() > 1) {
        std::size_t timeAt = 0;
        minutes = ReadTime(fields[1], timeAt);
    }
    return *days * 24 * 60 + minutes.value_or(0);
}

std::vector<long long> ReadExportTimestamps(const std::string& fileName, std::size_t rows) {
    // Rows of any export are far shorter than this share of the tail: no need to read the rest.
    const std::size_t tailBytes = std::max<std::size_t>(rows, 1) * 2048;
    std::string buffer;
    const std::vector<std::string_view> lines = TailLines(fileName, tailBytes, buffer);
    TLastTimestamps stamps(rows);
    const std::string extension = UpperCase(ExtensionOf(fileName));
    if (extension == ".XML") {
        AddXmlTimestamps(lines, stamps);
        return stamps.Take();
    }
    std::vector<std::string_view> fields;
    std::string row;
    for (std::string_view line : lines) {
        if (extension == ".TXT") {
            ReplaceTripleBlanks(line, row);
            SplitFields(row, fields);
        } else {
            SplitFields(line, fields);
        }
        stamps.Add(fields);
    }
    return stamps.Take();
}

TExportDetection DetectFromRows(std::string_view fileName, const TLineList& closes,
                                const std::vector<long long>& timestamps) {
    TExportDetection detection;
    const std::size_t count = closes.Count();
    for (std::size_t i = count > DetectionRows ? count - DetectionRows : 0; i < count; ++i) {
        std::string text(closes[i]);
        std::replace(text.begin(), text.end(), ',', '.');
        if (!TryParsePrice(text)) continue;
        detection.Digits = std::max(detection.Digits.value_or(0), WrittenDigits(text));
    }
    if (detection.Digits) detection.Decimals = PipDecimalsOf(*detection.Digits);
    detection.TypicalMove = MedianMove(closes);
    detection.Instrument = InstrumentOfFileName(fileName);

    std::vector<long long> spacings;
    for (std::size_t i = 1; i < timestamps.size(); ++i)
        if (timestamps[i] > timestamps[i - 1]) spacings.push_back(timestamps[i] - timestamps[i - 1]);
    const std::optional<long long> spacing = Median(spacings);
    const std::optional<TTimeFrame> fromStamps = spacing ? TimeFrameOfMinutes(*spacing) : std::nullopt;

    const std::vector<double> holdMoves = HoldMoves(closes);
    if (!holdMoves.empty()) {
        detection.HoldMoveMedian = MedianOf(holdMoves);
        detection.HoldMoveHigh = Percentile(holdMoves, 0.95);
    }

    // The rows decide when they tell; the name tells what they do not. Digits after a symbol that
    // the rows contradict belong to the symbol (an index named US30 is no 30-minute export), unless
    // the symbol is a currency pair.
    const std::vector<std::string> tokens = NameTokens(fileName);
    std::optional<TTimeFrame> fromName = CodeTimeFrame(tokens);
    if (!fromName) {
        fromName = TimeFrameOfFileName(fileName);
        if (fromName && spacing && fromName != fromStamps && !detection.Instrument.Currency) {
            if (!tokens.empty()) detection.Instrument.Symbol = UpperCase(tokens.front());
            fromName.reset();
        }
    }
    detection.NameTimeFrame = fromName;
    detection.RowsTimeFrame = fromStamps;
    if (fromStamps) {
        detection.TimeFrame = fromStamps;
        detection.TimeFrameFrom = TTimeFrameClue::Timestamps;
    } else if (fromName) {
        detection.TimeFrame = fromName;
        detection.TimeFrameFrom = TTimeFrameClue::FileName;
    }
    return detection;
}

TExportDetection DetectExport(const std::string& fileName, const TLineList& closes) {
    std::vector<long long> timestamps;
    try {
        timestamps = ReadExportTimestamps(fileName);
    } catch (const EKestrovaError&) {
        // The reader that took the closes reports what is wrong with the file.
    }
    return DetectFromRows(fileName, closes, timestamps);
}

} // namespace kestrova
