// INI text files: the options file, workspace files and network files.
// Sections and keys are found regardless of letter case; values are kept exactly as stored.
// Every write replaces the file atomically (a temporary file in the same folder, renamed over
// the old one), so a failed write leaves the old file whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova {

class TIniFile {
public:
    TIniFile() = default;
    TIniFile(const TIniFile& other) : Preamble_(other.Preamble_), Sections_(other.Sections_) {}
    TIniFile& operator=(const TIniFile& other) {
        if (this != &other) {
            Preamble_ = other.Preamble_;
            Sections_ = other.Sections_;
            IndexValid_ = false;
        }
        return *this;
    }
    TIniFile(TIniFile&&) = default;
    TIniFile& operator=(TIniFile&&) = default;

    // Reads the file; a missing or unreadable file gives an empty document.
    static TIniFile Load(const std::string& path);
    // Reads INI text held in memory.
    static TIniFile Parse(std::string_view text);

    bool HasSection(std::string_view section) const;
    // The names of the sections in the order of the file, each once (the first spelling kept).
    std::vector<std::string> SectionNames() const;
    // Removes the section, every copy of it, with its keys; nothing when there is none.
    void EraseSection(std::string_view section);
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // Decimal or "0x" hexadecimal, blanks around it ignored; a missing key or a text that is no
    // integer gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // An integer, true when not 0; anything else gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // A number with the point as separator; anything else gives def.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

    // Sets a value, replacing the key where it stands or appending it to its section
    // (the section is appended when missing).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteFloat(std::string_view section, std::string_view key, double value);

    // The document as text, CR LF line ends.
    std::string ToText() const;

    // Writes the document to path atomically. Throws EWriteError "Unable to write to %s".
    void Save(const std::string& path) const;

private:
    struct Entry {
        std::string Key; // empty for lines that are not key=value
        std::string Value;
        std::string Raw; // the line as read, for lines kept as they were
    };
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
    };
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    // Look-up of "SECTION\0KEY" (upper case) to the first value, built on the first read after a
    // change, so that reading a file of many keys stays linear.
    const std::unordered_map<std::string, const std::string*>& Index() const;

    std::vector<std::string> Preamble_; // lines before the first section
    std::vector<Section> Sections_;
    mutable std::unordered_map<std::string, const std::string*> Index_;
    mutable bool IndexValid_ = false;
};

// Case-insensitive comparison of ASCII names.
bool SameText(std::string_view a, std::string_view b);

} // namespace kestrova
