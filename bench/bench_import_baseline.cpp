// The yardstick for the import benchmark: a plain program that reads a whole MetaTrader CSV, splits
// every line at its commas and keeps the close of each row as its own std::string. It prints the
// number of rows and the last close, so that the work cannot be skipped.
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_import_baseline FILE.csv\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    std::vector<std::string> closes;
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::size_t lineEnd = end > pos && text[end - 1] == '\r' ? end - 1 : end;
        fields.clear();
        std::size_t start = pos;
        for (std::size_t i = pos; i <= lineEnd; ++i) {
            if (i == lineEnd || text[i] == ',') {
                fields.emplace_back(text, start, i - start);
                start = i + 1;
            }
        }
        if (fields.size() > 5) closes.push_back(fields[5]);
        pos = end + 1;
    }
    fmt::print("{} {}\n", closes.size(), closes.empty() ? std::string() : closes.back());
    return 0;
}
