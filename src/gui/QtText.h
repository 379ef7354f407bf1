// Text between the engine and Qt: the engine's std::string holds UTF-8.
#pragma once

#include <QString>

#include <string>

namespace kestrova::gui {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace kestrova::gui
