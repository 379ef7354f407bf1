// The desktop program: the main window with its workspaces and tools.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QMainWindow window;
    window.setWindowTitle("Kestrova");
    window.resize(1036, 765);
    window.show();
    return QApplication::exec();
}
