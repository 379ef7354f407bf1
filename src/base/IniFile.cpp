/*
 * Reads, edits and writes INI text while keeping lines it does not understand. Parse splits the
 * text into preamble lines and an ordered list of sections whose entries each keep their raw line.
 * Reads go through a case-insensitive index from section and key to value pointers, built lazily
 * and marked stale by every change. ToText writes untouched lines back from Raw and changed or new
 * entries as Key=Value, always with CRLF endings; Save replaces the file atomically.
 */
#include "base/IniFile.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/RegularFile.h"
#include "base/Text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace kestrova {

// Folds only ASCII letters, so "Foo" equals "FOO" while bytes above 127 must match exactly.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// A missing or unreadable file gives an empty file, so every read returns its default; other
// exceptions propagate.
TIniFile TIniFile::Load(const std::string& path) {
    std::string text;
    try {
        text = ReadRegularFile(path);
    } catch (const EInOutError&) {
        return TIniFile();
    }
    return Parse(text);
}

TIniFile TIniFile::Parse(std::string_view text) {
    TIniFile ini;
    // Skips a UTF-8 byte order mark so that it does not end up in the first section name or key.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos) {
            pos = text.size();
        } else {
            pos = end + 1;
            // CR, LF and CRLF each end a line, so "a\r\nb" gives two lines while "a\r\rb" gives a
            // blank line between them.
            if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        }
        std::string_view trimmed = TrimBlanks(line);
        // A header without "]" takes the rest of the line as its name; headers are not kept raw
        // and are rewritten as "[Name]" on save.
        if (!trimmed.empty() && trimmed.front() == '[') {
            auto close = trimmed.find(']');
            std::string_view name =
                trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            ini.Sections_.push_back(Section{std::string(TrimBlanks(name)), {}});
            continue;
        }
        Entry entry;
        entry.Raw = std::string(line);
        auto eq = line.find('=');
        // Comments and lines without "=" keep an empty Key and survive only as Raw; the value is
        // not trimmed, so "k= 5" stores " 5".
        if (eq != std::string_view::npos && !trimmed.empty() && trimmed.front() != ';') {
            entry.Key = std::string(TrimBlanks(line.substr(0, eq)));
            entry.Value = std::string(line.substr(eq + 1));
        }
        // Lines before the first header go into the preamble and are written back first.
        if (ini.Sections_.empty())
            ini.Preamble_.push_back(entry.Raw);
        else
            ini.Sections_.back().Entries.push_back(std::move(entry));
    }
    return ini;
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
    for (const auto& s : Sections_)
        if (SameText(s.Name, name)) return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::FindSection(std::string_view name) {
    for (auto& s : Sections_)
        if (SameText(s.Name, name)) return &s;
    return nullptr;
}

bool TIniFile::HasSection(std::string_view section) const {
    return FindSection(section) != nullptr;
}

// Names come in file order, with sections repeated in another case collapsed to the first
// spelling.
std::vector<std::string> TIniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : Sections_)
        if (std::none_of(names.begin(), names.end(),
                         [&s](const std::string& n) { return SameText(n, s.Name); }))
            names.push_back(s.Name);
    return names;
}

void TIniFile::EraseSection(std::string_view section) {
    // Removes every section of that name, not only the first one.
    IndexValid_ = false;
    std::erase_if(Sections_, [section](const Section& s) { return SameText(s.Name, section); });
}

namespace {

// Upper-cases ASCII and puts a NUL between the parts, so section "a" with key "bc" and section
// "ab" with key "c" give different keys.
std::string IndexKey(std::string_view section, std::string_view key) {
    std::string k;
    k.reserve(section.size() + key.size() + 1);
    for (char c : section)
        k.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    k.push_back('\0');
    for (char c : key)
        k.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return k;
}

} // namespace

// The index holds pointers into Sections_, which are valid only until the next change; every
// change clears IndexValid_, so the index is rebuilt on the first read after it.
const std::unordered_map<std::string, const std::string*>& TIniFile::Index() const {
    if (!IndexValid_) {
        Index_.clear();
        // A section may appear more than once in a hand-edited file; the first one with the key wins.
        for (const auto& s : Sections_)
            for (const auto& e : s.Entries)
                if (!e.Key.empty()) Index_.emplace(IndexKey(s.Name, e.Key), &e.Value);
        IndexValid_ = true;
    }
    return Index_;
}

std::optional<std::string> TIniFile::Find(std::string_view section, std::string_view key) const {
    const auto& index = Index();
    auto it = index.find(IndexKey(section, key));
    if (it == index.end()) return std::nullopt;
    return *it->second;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& def) const {
    auto v = Find(section, key);
    return v ? *v : def;
}

// Values that are not whole numbers, such as "12x", give def.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    auto v = Find(section, key);
    if (!v) return def;
    // A blank typed after the number by hand is ignored, as it is before it and around reals.
    std::string_view text = *v;
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    auto parsed = TryParseInteger(text);
    return parsed ? *parsed : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // Any nonzero integer reads as true; a text that is not an integer gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    auto v = Find(section, key);
    if (!v) return def;
    auto parsed = TryParsePrice(*v);
    return parsed ? *parsed : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    IndexValid_ = false;
    // Writes into the first section of that name; an absent section is appended at the end with
    // the spelling given.
    Section* s = FindSection(section);
    if (!s) {
        Sections_.push_back(Section{std::string(section), {}});
        s = &Sections_.back();
    }
    for (auto& e : s->Entries) {
        if (!e.Key.empty() && SameText(e.Key, key)) {
            e.Value = std::string(value);
            // Clearing Raw makes ToText write the entry as Key=Value, so the original spacing of
            // that line is lost.
            e.Raw.clear();
            return;
        }
    }
    // New keys go after the last key of the section, before trailing blank lines.
    auto at = s->Entries.end();
    // Only blank lines without a key are stepped over: with entries "a=1", "", "" the new key goes
    // in at position 1, while a comment line stops the walk.
    while (at != s->Entries.begin() && std::prev(at)->Key.empty() && TrimBlanks(std::prev(at)->Raw).empty())
        --at;
    s->Entries.insert(at, Entry{std::string(key), std::string(value), {}});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
    WriteString(section, key, FormatInt(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FormatGeneral(value));
}

// Every line ends in CRLF, whatever the endings of the text that was parsed.
std::string TIniFile::ToText() const {
    std::string out;
    for (const auto& line : Preamble_)
        out.append(line).append("\r\n");
    for (const auto& s : Sections_) {
        out.append("[").append(s.Name).append("]\r\n");
        for (const auto& e : s.Entries) {
            if (!e.Key.empty() && e.Raw.empty())
                out.append(e.Key).append("=").append(e.Value).append("\r\n");
            else
                out.append(e.Raw).append("\r\n");
        }
    }
    return out;
}

void TIniFile::Save(const std::string& path) const {
    // With the default mode, a new file gets 0666 less the file-creation mask, while an existing
    // one keeps its permissions.
    WriteFileAtomically(path, ToText());
}

} // namespace kestrova
