// The desktop program: the main window with its workspaces and tools.

#include "base/UserPrompt.h"
#include "gui/CommandGuard.h"
#include "gui/MainWindow.h"
#include "gui/QtUserPrompt.h"

#include <QStyleFactory>

int main(int argc, char** argv) {
    kestrova::gui::TKestrovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    kestrova::gui::TQtUserPrompt prompt;
    kestrova::SetPrompt(&prompt);

    kestrova::gui::TForm1 window;
    QObject::connect(&window, &kestrova::gui::TForm1::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    const int result = QApplication::exec();
    kestrova::SetPrompt(nullptr);
    return result;
}
