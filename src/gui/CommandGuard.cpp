/*
 * Shows, through the error box, the message of an exception that ends a user command or an event,
 * and lets the program go on.
 */
#include "gui/CommandGuard.h"

#include "base/UserPrompt.h"

#include <exception>

namespace kestrova::gui {

void ShowCommandError(const std::exception& error) {
    Prompt().ShowError(error.what());
}

bool RunCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        ShowCommandError(e);
        return false;
    }
}

TKestrovaApplication::TKestrovaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKestrovaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowCommandError(e);
        // The event counts as handled, so nothing else acts on it after the error.
        return true;
    }
}

} // namespace kestrova::gui
