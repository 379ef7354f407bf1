// The desktop program: the main window with its workspaces and tools.
//
//   kestrova [FILE...]   opens each price export or workspace (.SAV) given, in a workspace of its own
//   kestrova --version   prints the version, without opening a window

#include "base/UserPrompt.h"
#include "base/Version.h"
#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/MainWindow.h"
#include "gui/QtUserPrompt.h"
#include "gui/RecentFiles.h"
#include "gui/StartUp.h"

#include <QStringList>
#include <QStyleFactory>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The exit code after printing the version or the help: output that never reached its file (a
// full device) is no success, and says why.
int ExitAfterPrinting() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "Unable to write to the standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrova %s\n", kestrova::ProgramVersion());
            return ExitAfterPrinting();
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: kestrova [FILE...]\n"
                        "Opens each price export (.CSV, .XML, .TXT) or workspace (.SAV) given.\n"
                        "  --version  print the version and exit\n");
            return ExitAfterPrinting();
        }
    }

    kestrova::gui::TKestrovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QString::fromLatin1(kestrova::ProgramVersion()));
    // Every window, dialogs included, carries the program's icon; the desktop entry
    // (kestrova.desktop) tells the window system which program the windows belong to.
    QApplication::setWindowIcon(kestrova::gui::PictureIcon(QStringLiteral("app_icon")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    kestrova::gui::TQtUserPrompt dialogs;
    kestrova::gui::TRecentFiles prompt(dialogs); // notes the files chosen for File > Recent Files
    kestrova::SetPrompt(&prompt);

    // Qt has taken its own options out of the arguments by now; "--" ends the options.
    QStringList files;
    bool options = true;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        files << argument;
    }

    int result = 0;
    {
        kestrova::gui::TKestrovaWindows windows;
        QObject::connect(windows.MainWindow, &kestrova::gui::TMainWindow::Closed, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        windows.MainWindow->show();
        windows.MainWindow->OpenFiles(files);
        result = QApplication::exec();
    }
    kestrova::SetPrompt(nullptr);
    return result;
}
