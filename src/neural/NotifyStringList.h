// A list of text lines that tells its owner after every change, the way the network's layer
// list rebuilds the network whenever a line is added, removed or replaced.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

class TNotifyStringList {
public:
    // Runs after every change (once per BeginUpdate/EndUpdate bracket).
    std::function<void()> OnChange;

    int Count() const { return static_cast<int>(Lines_.size()); }
    // Throws EListError for an index outside the list.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    const std::vector<std::string>& Lines() const { return Lines_; }

    void Add(const std::string& line);
    void Insert(int index, const std::string& line);
    void Delete(int index);
    void SetString(int index, const std::string& line);
    // Clearing an empty list is no change.
    void Clear();
    // Replaces all lines as one change.
    void Assign(const std::vector<std::string>& lines);
    // Lines separated by CR LF, LF or CR.
    void SetText(const std::string& text);
    std::string Text() const;

    // Changes between the two are reported once, by EndUpdate.
    void BeginUpdate() { ++UpdateCount_; }
    void EndUpdate();

private:
    void Changed();

    std::vector<std::string> Lines_;
    int UpdateCount_ = 0;
};

} // namespace kestrova
