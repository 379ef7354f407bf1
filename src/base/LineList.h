// An ordered list of short texts kept in one buffer: the long-term source list holds one price
// text per row of an imported file, which may run to millions of rows, without an allocation
// per row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class TLineList {
public:
    std::size_t Count() const { return Ends_.size(); }
    bool Empty() const { return Ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        std::size_t begin = i == 0 ? 0 : Ends_[i - 1];
        return std::string_view(Text_).substr(begin, Ends_[i] - begin);
    }
    void Add(std::string_view line) {
        Text_.append(line);
        Ends_.push_back(Text_.size());
    }
    void Clear() {
        Text_.clear();
        Ends_.clear();
    }
    std::vector<std::string> ToVector() const {
        std::vector<std::string> out;
        out.reserve(Count());
        for (std::size_t i = 0; i < Count(); ++i)
            out.emplace_back((*this)[i]);
        return out;
    }
    bool operator==(const TLineList& other) const { return Text_ == other.Text_ && Ends_ == other.Ends_; }

private:
    std::string Text_;
    std::vector<std::size_t> Ends_;
};

} // namespace kestrova
