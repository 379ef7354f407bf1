/*
 * Checks TQtUserPrompt, which shows real Qt dialogs, and the free helpers that build its file
 * filters and message text. Each dialog test first registers a callback with test::WhenModal, then
 * calls the prompt method that blocks on the dialog. The callback receives the modal widget,
 * records what it shows, and answers it. A modal of an unexpected type is closed instead, so a
 * mismatch fails a comparison rather than hanging the run. The last test runs RunCommand under a
 * TScriptedPrompt to see how a thrown error is reported.
 */
#include "GuiTestSupport.h"

#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "gui/CommandGuard.h"
#include "gui/QtUserPrompt.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Patterns are written in one case only; NameFilters adds the other case.
const std::vector<TFileFilter> PriceFilters = {
    {"CSV (Metatrader)", {"*.CSV"}}, {"XML (TradeStation)", {"*.XML"}}, {"All", {"*.csv", "*.xml"}}};

// Goes to the file's folder and types its name, as a user would. (selectFile leaves the name
// field alone while that field has the focus, which depends on when the dialog got activated.)
void TypeFileName(QFileDialog* dialog, const QString& path) {
    dialog->selectFile(path);
    // The name field is found by the object name it has in Qt's non-native dialog, which the
    // prompt uses.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
}

} // namespace

class QtUserPromptTest : public QObject {
    Q_OBJECT

private slots:
    void fileTypeListKeepsOrderAndOffersBothCases() {
        // Each listed pattern keeps its order and is followed by its other case, so "*.CSV" gives
        // "*.CSV *.csv" and the lowercase All list gains each uppercase pattern right after it.
        QCOMPARE(NameFilters(PriceFilters),
                 QStringList({"CSV (Metatrader) (*.CSV *.csv)", "XML (TradeStation) (*.XML *.xml)",
                              "All (*.csv *.CSV *.xml *.XML)"}));
        // DefaultSuffix takes the pattern's extension, and gives an empty string for a wildcard
        // extension or an empty filter list.
        QCOMPARE(DefaultSuffix({{"SAV (Kestrova)", {"*.SAV"}}}), QString("SAV"));
        QCOMPARE(DefaultSuffix({{"Any", {"*"}}}), QString());
        QCOMPARE(DefaultSuffix({{"Any", {"*.*"}}}), QString());
        QCOMPARE(DefaultSuffix({}), QString());
        // MessageText turns CRLF into LF and leaves quotes alone.
        QCOMPARE(MessageText("one\r\ntwo \"2\""), QString("one\ntwo \"2\""));
    }

    void messageBoxShowsCaptionIconTextAndButtons() {
        TQtUserPrompt prompt;
        struct Case {
            TMsgIcon Icon;
            TMsgButtons Buttons;
            QMessageBox::Icon BoxIcon;
            QMessageBox::StandardButton Press;
            TMsgResult Result;
        } cases[] = {
            {TMsgIcon::Error, TMsgButtons::OK, QMessageBox::Critical, QMessageBox::Ok, TMsgResult::OK},
            {TMsgIcon::Information, TMsgButtons::YesNo, QMessageBox::Information, QMessageBox::Yes,
             TMsgResult::Yes},
            {TMsgIcon::Warning, TMsgButtons::YesNo, QMessageBox::Warning, QMessageBox::No, TMsgResult::No},
        };
        // Each case pairs an icon and a button set with the Qt icon expected and the button to
        // press; the pressed button must come back as the matching TMsgResult.
        for (const Case& c : cases) {
            QString caption, text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QMessageBox::StandardButtons buttons;
            test::WhenModal([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                // Any other modal is closed so the call cannot block, and the comparisons below
                // then fail.
                if (!box) return modal->close(), void();
                caption = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = box->standardButtons();
                box->button(c.Press)->click();
            });
            TMsgResult result =
                prompt.MessageBox("Confirm Risk Level", "line one\r\nline \"two\"", c.Icon, c.Buttons);
            QCOMPARE(caption, QString("Confirm Risk Level"));
            QCOMPARE(text, QString("line one\nline \"two\""));
            QCOMPARE(icon, c.BoxIcon);
            QCOMPARE(buttons, c.Buttons == TMsgButtons::OK ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                                           : QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(result, c.Result);
        }
    }

    void openDialogIsQtsOwnWithTheFiltersInOrder() {
        test::TGuiTempDir dir;
        TQtUserPrompt prompt;
        QStringList filters;
        QString selectedFilter;
        bool own = false;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
        test::WhenModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<QFileDialog*>(modal);
            if (!dlg) return modal->close(), void();
            // DontUseNativeDialog must be set, or there would be no Qt widgets for the callback to
            // fill in.
            own = dlg->testOption(QFileDialog::DontUseNativeDialog);
            filters = dlg->nameFilters();
            selectedFilter = dlg->selectedNameFilter();
            mode = dlg->acceptMode();
            TypeFileName(dlg, dir.File("missing.csv")); // a typed name need not exist
            static_cast<QDialog*>(dlg)->accept();
        });
        std::optional<std::string> chosen = prompt.OpenFile(PriceFilters);
        QVERIFY(own);
        QCOMPARE(mode, QFileDialog::AcceptOpen);
        QCOMPARE(filters, NameFilters(PriceFilters));
        // The first filter is the one preselected.
        QCOMPARE(selectedFilter, filters.front());
        QCOMPARE(chosen, std::optional<std::string>(dir.Path("missing.csv")));

        // Closing without choosing gives an empty optional.
        test::WhenModal([](QWidget* modal) { modal->close(); });
        QCOMPARE(prompt.OpenFile(PriceFilters), std::optional<std::string>());
    }

    void saveDialogAsksBeforeOverwritingAndAddsTheExtension() {
        test::TGuiTempDir dir;
        TQtUserPrompt prompt;
        bool confirms = false, own = false;
        QString suffix;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        test::WhenModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<QFileDialog*>(modal);
            if (!dlg) return modal->close(), void();
            // With true passed to SaveFile, overwrite confirmation must be on.
            confirms = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
            suffix = dlg->defaultSuffix();
            own = dlg->testOption(QFileDialog::DontUseNativeDialog);
            mode = dlg->acceptMode();
            TypeFileName(dlg, dir.File("eurusd"));
            static_cast<QDialog*>(dlg)->accept();
        });
        std::optional<std::string> chosen = prompt.SaveFile({{"SAV (Kestrova)", {"*.SAV"}}}, true);
        QVERIFY(confirms);
        QVERIFY(own);
        QCOMPARE(mode, QFileDialog::AcceptSave);
        QCOMPARE(suffix, QString("SAV"));
        // The name typed without an extension gets the default suffix SAV.
        QCOMPARE(chosen, std::optional<std::string>(dir.Path("eurusd.SAV")));
    }

    void inputBoxGivesTheTextOrNothing() {
        TQtUserPrompt prompt;
        QString label, preset;
        test::WhenModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<QInputDialog*>(modal);
            if (!dlg) return modal->close(), void();
            label = dlg->labelText();
            preset = dlg->textValue();
            dlg->setTextValue("5");
            static_cast<QDialog*>(dlg)->accept();
        });
        QCOMPARE(prompt.InputBox("Column", "Price column:", "4"), std::optional<std::string>("5"));
        QCOMPARE(label, QString("Price column:"));
        QCOMPARE(preset, QString("4"));
        // Rejecting the dialog gives an empty optional, not the preset "4".
        test::WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QCOMPARE(prompt.InputBox("Column", "Price column:", "4"), std::optional<std::string>());
    }

    void runCommandShowsTheErrorAndGoesOn() {
        TScriptedPrompt scripted;
        bool after = false;
        // The thrown conversion error is caught and shown once as an error with its message, and
        // RunCommand returns false. A later command still runs and returns true.
        QVERIFY(!RunCommand([] { throw EConvertError::NotInteger("abc"); }));
        QVERIFY(RunCommand([&] { after = true; }));
        QVERIFY(after);
        QCOMPARE(scripted.Messages(), std::vector<std::string>({"'abc' is not a valid integer value"}));
        QCOMPARE(scripted.Shown[0].Kind, std::string("error"));
    }
};

QTEST_MAIN(QtUserPromptTest)
#include "QtUserPromptTest.moc"
