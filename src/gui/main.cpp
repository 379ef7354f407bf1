// The desktop program: the main window with its workspaces and tools.

#include "base/UserPrompt.h"
#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/MainWindow.h"
#include "gui/QtUserPrompt.h"
#include "gui/StartUp.h"

#include <QStyleFactory>

int main(int argc, char** argv) {
    kestrova::gui::TKestrovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    // Every window, dialogs included, carries the program's icon; the desktop entry
    // (kestrova.desktop) tells the window system which program the windows belong to.
    QApplication::setWindowIcon(kestrova::gui::PictureIcon(QStringLiteral("app_icon")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    kestrova::gui::TQtUserPrompt prompt;
    kestrova::SetPrompt(&prompt);

    int result = 0;
    {
        kestrova::gui::TKestrovaWindows windows;
        QObject::connect(windows.Form1, &kestrova::gui::TForm1::Closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        windows.Form1->show();
        result = QApplication::exec();
    }
    kestrova::SetPrompt(nullptr);
    return result;
}
