/*
 * Turns tab-separated sample lines into a column count, field names and numbers. Each operation
 * goes through ForEachColumn, which gives a callback every column with its index and stops when
 * the callback returns false.
 */
#include "neural/NeuroDataSource.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "neural/NeuralErrors.h"

namespace kestrova {

int TNeuroDataSource::CountColumns(std::string_view line) {
    int count = 0;
    ForEachColumn(line, [&](int, std::string_view) {
        ++count;
        return true;
    });
    return count;
}

void TNeuroDataSource::ParseHeader(TNeuroFields& fields, std::string_view line) {
    ForEachColumn(line, [&](int index, std::string_view token) {
        // Returning false stops the walk, so a header with more columns than fields names only the
        // first fields.size() fields.
        if (index >= static_cast<int>(fields.size())) return false;
        std::string name;
        for (char c : token)
            if (IsNameChar(c)) name += c;
        fields[static_cast<std::size_t>(index)]->FieldName = name;
        return true;
    });
}

void TNeuroDataSource::ParseRow(TVectorFloat& values, std::string_view line) {
    ForEachColumn(line, [&](int index, std::string_view token) {
        if (index >= static_cast<int>(values.size())) return false;
        auto number = TryParsePrice(token);
        // The throw comes before this column is written, so entries filled by earlier columns keep
        // their new numbers.
        if (!number) throw EConvertError(NeuralMessage(neural_msg::NotANumber, std::string(token)));
        values[static_cast<std::size_t>(index)] = *number;
        return true;
    });
}

bool TNeuroDataSource::IsNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace kestrova
