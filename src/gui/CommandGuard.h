// One place where an error that ends a user command is shown: the error box with the error's
// message, after which the program goes on. Views run every handler through RunCommand; the
// application object catches whatever still escapes an event.
#pragma once

#include <QApplication>

#include <functional>

namespace kestrova::gui {

// Runs the command; an exception that ends it goes to the error box. False when it ended so.
bool RunCommand(const std::function<void()>& command);

// The error box for an exception caught by a caller.
void ShowCommandError(const std::exception& error);

class TKestrovaApplication : public QApplication {
public:
    TKestrovaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kestrova::gui
