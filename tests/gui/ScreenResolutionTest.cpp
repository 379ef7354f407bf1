// The resolution check at the main window's start under real screen set-ups. Qt reads its scaling
// settings once, when the application starts, so each set-up runs the start in a process of its
// own: this program again, which then only builds the main window and prints the messages shown.
#include "base/ScriptedPrompt.h"
#include "gui/MainWindow.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// When this variable is set in the environment, main starts only the main window and prints what
// was shown.
const char* const StartOnly = "KESTROVA_TEST_START_ONLY";

// Prints each message shown during the start on its own line as caption|icon number|text, and the
// parent compares the whole output.
int StartAndPrintMessages(int argc, char** argv) {
    QApplication app(argc, argv);
    TScriptedPrompt prompt;
    { TMainWindow w; }
    for (const auto& shown : prompt.Shown)
        std::printf("%s|%d|%s\n", shown.Caption.c_str(), static_cast<int>(shown.Icon), shown.Text.c_str());
    return 0;
}

} // namespace

class ScreenResolutionTest : public QObject {
    Q_OBJECT

private slots:
    void messageOnlyWhereTheLayoutIsNotScaled() {
        // Expected lines start with the caption Error and the numeric value of TMsgIcon::Error, in
        // the same format the child prints.
        const QString error = QStringLiteral("Error|%1|").arg(static_cast<int>(TMsgIcon::Error));
        const struct {
            const char* Case;
            QStringList Settings;
            QString Shown;
        } cases[] = {
            {"96 dpi", {}, ""},
            {"120 dpi, Qt scales to it", {"QT_FONT_DPI=120"}, ""},
            {"120 dpi, scaling off",
             {"QT_FONT_DPI=120", "QT_ENABLE_HIGHDPI_SCALING=0"},
             error + "Wrong screen resolution. Please set screen resolution to 96 dpi. Current dpi: 120.\n"},
            {"144 dpi, the scale rounded to 2",
             {"QT_FONT_DPI=144", "QT_SCALE_FACTOR_ROUNDING_POLICY=Round"},
             error + "Wrong screen resolution. Please set screen resolution to 96 dpi. Current dpi: 144.\n"},
            {"120 dpi, scaling off, the user's zoom of 2",
             {"QT_FONT_DPI=120", "QT_ENABLE_HIGHDPI_SCALING=0", "QT_SCALE_FACTOR=2"},
             error + "Wrong screen resolution. Please set screen resolution to 96 dpi. Current dpi: 120.\n"},
        };
        for (const auto& c : cases) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Scaling variables inherited from the outer environment are removed, so each child
            // sees only its case's settings.
            for (const char* name :
                 {"QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                  "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_DPI_ADJUSTMENT_POLICY"})
                env.remove(QString::fromLatin1(name));
            // The offscreen platform lets the child run without a display.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QString::fromLatin1(StartOnly), QStringLiteral("1"));
            for (const QString& setting : c.Settings)
                env.insert(setting.section('=', 0, 0), setting.section('=', 1));
            QProcess start;
            start.setProcessEnvironment(env);
            // The child is this same program, started without arguments.
            start.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY2(start.waitForFinished(60000), c.Case);
            QVERIFY2(start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0, c.Case);
            const QString shown = QString::fromUtf8(start.readAllStandardOutput());
            // An empty expected string means no message at all; on failure the report quotes the
            // actual output.
            QVERIFY2(shown == c.Shown, qPrintable(QStringLiteral("%1: shown \"%2\"").arg(c.Case, shown)));
        }
    }
};

int main(int argc, char** argv) {
    // Child mode returns before any test runs, so the tests never start themselves recursively.
    if (qEnvironmentVariableIsSet(StartOnly)) return StartAndPrintMessages(argc, argv);
    QApplication app(argc, argv);
    ScreenResolutionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenResolutionTest.moc"
