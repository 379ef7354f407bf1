#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "gui/CommandGuard.h"

#include <QPushButton>
#include <QTest>

using namespace kestrova;
using namespace kestrova::gui;

// Runs under the program's own application object, whose event handling is the last resort
// for an error that ends a command.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void anErrorEscapingAnEventGoesToTheErrorBox() {
        TScriptedPrompt prompt;
        QPushButton button("Calculate");
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] {
            if (++clicks == 1) throw EConvertError::NotFloat("1,2");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(prompt.Messages(), std::vector<std::string>({"'1,2' is not a valid floating point value"}));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(prompt.Shown.size(), size_t(1));
    }
};

int main(int argc, char** argv) {
    TKestrovaApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
