/*
 * Stores the lines and calls OnChange after each change through Changed. Changed stays silent
 * while an update bracket is open, and EndUpdate reports once when the outermost bracket closes.
 * Index checks throw EListError before anything changes, so a failed call reports nothing.
 */
#include "neural/NotifyStringList.h"

#include "base/Errors.h"

namespace kestrova {

const std::string& TNotifyStringList::Strings(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return Lines_[static_cast<std::size_t>(index)];
}

void TNotifyStringList::Add(const std::string& line) {
    Lines_.push_back(line);
    Changed();
}

void TNotifyStringList::Insert(int index, const std::string& line) {
    // Unlike the other index checks, index == Count is accepted and appends.
    if (index < 0 || index > Count()) throw EListError(index);
    Lines_.insert(Lines_.begin() + index, line);
    Changed();
}

void TNotifyStringList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError(index);
    Lines_.erase(Lines_.begin() + index);
    Changed();
}

void TNotifyStringList::SetString(int index, const std::string& line) {
    if (index < 0 || index >= Count()) throw EListError(index);
    Lines_[static_cast<std::size_t>(index)] = line;
    Changed();
}

void TNotifyStringList::Clear() {
    // Assign, by contrast, reports even when the lines it sets are the same.
    if (Lines_.empty()) return;
    Lines_.clear();
    Changed();
}

void TNotifyStringList::Assign(const std::vector<std::string>& lines) {
    Lines_ = lines;
    Changed();
}

void TNotifyStringList::SetText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        // CR LF is one break: "a\r\n\r\nb" gives "a", "", "b". A final break adds no empty line,
        // since the loop ends at the end of the text.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    Assign(lines);
}

std::string TNotifyStringList::Text() const {
    std::string text;
    // Every line, the last included, ends in CR LF, so SetText(Text()) gives back the same lines.
    for (const auto& line : Lines_)
        text += line + "\r\n";
    return text;
}

void TNotifyStringList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing.
    if (UpdateCount_ > 0 && --UpdateCount_ == 0) Changed();
}

void TNotifyStringList::Changed() {
    if (UpdateCount_ == 0 && OnChange) OnChange();
}

} // namespace kestrova
