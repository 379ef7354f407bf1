/*
 * Drives the options dialog through its widgets, found by object name, and checks what it shows
 * and what it writes to the SYS and instruments.ini files in a temporary folder. Each test creates
 * a TGuiTempDir first, and the files it reads back are the ones the dialog wrote. Controls, Click
 * and Type are small helpers: they fetch the four main controls, press a named button, and replace
 * a spin box's text by keystrokes. The tests cover the opening state, switching time frames, Apply
 * versus OK, Defaults with Cancel or Escape, the Instruments page and a failed write.
 */
#include "GuiTestSupport.h"

#include "app/OptionsStore.h"
#include "base/ScriptedPrompt.h"
#include "gui/OptionsDialogView.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace kestrova;
using namespace kestrova::gui;

class OptionsDialogViewTest : public QObject {
    Q_OBJECT

    struct TControls {
        // Each pointer comes from findChild, so it is null when no child has that object name;
        // only the first test checks all four for null before use.
        QComboBox* TimeFrame;
        QSpinBox* StopLoss;
        QSpinBox* TakeProfit;
        QComboBox* Decimals;
    };

    // Looks each control up by its object name, so a control renamed in the dialog comes back as
    // null here.
    static TControls Controls(TOptionsDialogView& dlg) {
        return {dlg.findChild<QComboBox*>("TimeFrameComboBox"), dlg.findChild<QSpinBox*>("StopLossSpinBox"),
                dlg.findChild<QSpinBox*>("TakeProfitSpinBox"), dlg.findChild<QComboBox*>("DecimalsComboBox")};
    }

    // Sends a real left click to the named button, so the dialog reacts exactly as it would to a
    // user.
    static void Click(TOptionsDialogView& dlg, const char* button) {
        QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
    }

    // Selecting all the text first makes the typed keys replace the value rather than go in at the
    // cursor, so typing 99 over 15 leaves 99.
    static void Type(QSpinBox* spin, const QString& text) {
        spin->selectAll();
        QTest::keyClicks(spin, text);
    }

private slots:
    // Checks the untouched dialog: title, size, both lists, the starting values and the button
    // captions. It also checks that only opening the dialog writes no SYS file.
    void showsTheControlsAndOpensAtFiveMinutes() {
        test::TGuiTempDir dir;
        TOptionsDialogView dlg;
        QCOMPARE(dlg.windowTitle(), QString("Options"));
        QCOMPARE(dlg.size(), QSize(760, 360));
        TControls c = Controls(dlg);
        QVERIFY(c.TimeFrame && c.StopLoss && c.TakeProfit && c.Decimals);
        QStringList frames;
        for (int i = 0; i < c.TimeFrame->count(); ++i)
            frames << c.TimeFrame->itemText(i);
        QCOMPARE(frames, QStringList({"5 Min", "15 Min", "30 Min", "1 Hour", "4 Hours", "1 Day", "1 Week"}));
        QStringList decimals;
        for (int i = 0; i < c.Decimals->count(); ++i)
            decimals << c.Decimals->itemText(i);
        QCOMPARE(decimals, QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(c.TimeFrame->currentText(), QString("5 Min"));
        QCOMPARE(c.StopLoss->value(), 15);
        QCOMPARE(c.TakeProfit->value(), 20);
        QCOMPARE(c.Decimals->currentText(), QString("4"));
        // The stop loss range is only required to reach past a million either way, so negative
        // values are accepted as well.
        QVERIFY(c.StopLoss->minimum() < -1000000 && c.StopLoss->maximum() > 1000000);
        QStringList buttons;
        for (const char* name : {"DefaultsButton", "OkButton", "ApplyButton", "CancelButton"})
            buttons << dlg.findChild<QPushButton*>(name)->text();
        QCOMPARE(buttons, QStringList({"&Defaults", "OK", "&Apply", "Cancel"}));
        // OK being the default button means Enter in any field presses it.
        QVERIFY(dlg.findChild<QPushButton*>("OkButton")->isDefault());
        QVERIFY(!QFile::exists(dir.File("SYS")));
    }

    void opensAtTheTimeFrameOfTheActiveWorkspace() {
        test::TGuiTempDir dir;
        // The second constructor argument picks the time frame shown at opening; H1 is the fourth
        // list entry, 1 Hour.
        TOptionsDialogView dlg(nullptr, TTimeFrame::H1);
        TControls c = Controls(dlg);
        QCOMPARE(c.TimeFrame->currentText(), QString("1 Hour"));
        // The widgets and Logic must agree at opening, both on the time frame and on the stop loss
        // text.
        QCOMPARE(dlg.Logic().TimeFrame(), std::optional<TTimeFrame>(TTimeFrame::H1));
        QCOMPARE(c.StopLoss->value(), std::stoi(dlg.Logic().StopLossText()));
    }

    void choosingATimeFrameShowsItsStoredValuesNotTheEdits() {
        test::TGuiTempDir dir;
        // H1 gets stored values before the dialog opens, so switching to 1 Hour has something
        // other than the defaults to load.
        WriteTimeFrameParams(TTimeFrame::H1, 55, 77, 2);
        TOptionsDialogView dlg;
        dlg.show();
        TControls c = Controls(dlg);
        Type(c.StopLoss, "99");
        // Typing reaches Logic at once, without waiting for Apply.
        QCOMPARE(dlg.Logic().StopLossText(), std::string("99"));
        // Index 3 is 1 Hour: the typed 99 is replaced by the stored 55, 77 and 2.
        c.TimeFrame->setCurrentIndex(3);
        QCOMPARE(c.StopLoss->value(), 55);
        QCOMPARE(c.TakeProfit->value(), 77);
        QCOMPARE(c.Decimals->currentText(), QString("2"));
        c.TimeFrame->setCurrentIndex(0);
        // Back at 5 Min, the default 15 appears again and the typed 99 is gone, so unsaved edits
        // do not survive a change of time frame.
        QCOMPARE(c.StopLoss->value(), 15);
    }

    void applyStoresAndStaysOpenOkStoresAndCloses() {
        test::TGuiTempDir dir;
        TOptionsDialogView dlg;
        dlg.show();
        TControls c = Controls(dlg);
        Type(c.StopLoss, "25");
        Type(c.TakeProfit, "40");
        c.Decimals->setCurrentIndex(1);
        Click(dlg, "ApplyButton");
        QVERIFY(dlg.isVisible());
        // The 5 Min keys end in 0, its index in the list. Decimals index 1 is "2", written once
        // without an index. Lines end in CRLF.
        QCOMPARE(dir.Read("SYS"), QString("[Main]\r\nStopLoss0=25\r\nTakeProfit0=40\r\nDecimals=2\r\n"));

        // Index 6 is 1 Week. Only take profit is typed, so the W1 stop loss read back is the 100
        // the dialog showed for a week with nothing stored.
        c.TimeFrame->setCurrentIndex(6);
        Type(c.TakeProfit, "170");
        Click(dlg, "OkButton");
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(ReadTimeFrameParams(TTimeFrame::W1).TakeProfit, 170);
        QCOMPARE(ReadTimeFrameParams(TTimeFrame::W1).StopLoss, 100);
    }

    // Runs the same steps twice, closing once by Cancel and once by Escape. Both must reject the
    // dialog and leave SYS exactly as it was, even after Defaults filled the controls.
    void defaultsThenCancelOrEscapeStoreNothing() {
        test::TGuiTempDir dir;
        WriteTimeFrameParams(TTimeFrame::M5, 1, 2, 5);
        const QString before = dir.Read("SYS");
        for (bool escape : {false, true}) {
            TOptionsDialogView dlg;
            dlg.show();
            TControls c = Controls(dlg);
            // The stored 1 is shown first, which proves that Defaults really changes the value.
            QCOMPARE(c.StopLoss->value(), 1);
            Click(dlg, "DefaultsButton");
            QCOMPARE(c.StopLoss->value(), 15);
            QCOMPARE(c.TakeProfit->value(), 20);
            QCOMPARE(c.Decimals->currentText(), QString("4"));
            if (escape)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                Click(dlg, "CancelButton");
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QCOMPARE(dir.Read("SYS"), before);
        }
    }

    // The Instruments page lists the sections of instruments.ini; an edit that cannot be used is
    // refused by OK with the instrument and the value named, and Remove drops a section.
    void theInstrumentsPageEditsAndRemovesInstruments() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        QFile file(dir.File("instruments.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two sections: XAUUSD with a 1 Hour stop loss, and USDJPY with only decimals. Remove
        // later drops USDJPY, so only XAUUSD is written back.
        file.write("[XAUUSD]\r\nDecimals=2\r\nStopLoss3=500\r\n[USDJPY]\r\nDecimals=2\r\n");
        file.close();
        TOptionsDialogView dlg(nullptr, TTimeFrame::H1);
        dlg.show();
        auto* pages = dlg.findChild<QTabWidget*>("OptionsPages");
        // The Instruments page is the third of three, and while it is current Defaults is
        // disabled.
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(2), QString("I&nstruments"));
        pages->setCurrentIndex(2);
        auto* table = dlg.findChild<QTableWidget*>("InstrumentsTable");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QString("XAUUSD"));
        // Column 8 holds the 1 Hour stop loss, so the stored StopLoss3=500 shows in that column.
        QCOMPARE(table->horizontalHeaderItem(8)->toolTip(), QString("Stop loss of 1 Hour, pips"));
        QVERIFY(!dlg.findChild<QPushButton*>("DefaultsButton")->isEnabled());
        QCOMPARE(table->item(0, 8)->text(), QString("500"));
        // The name column cannot be edited in the table.
        QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!dlg.findChild<QLabel*>("NoInstrumentsNote")->isVisible());

        // Column 2 is the cost. A word there makes OK refuse with exactly one message and keep the
        // dialog open.
        table->item(0, 2)->setText("thirty");
        Click(dlg, "OkButton");
        QVERIFY(dlg.isVisible());
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Text,
                 std::string("XAUUSD: the cost in pips must be a number from 0, not 'thirty'."));
        table->item(0, 2)->setText("30");
        // Selecting row 1 makes USDJPY the row that Remove drops.
        table->setCurrentCell(1, 0);
        Click(dlg, "RemoveInstrumentButton");
        QCOMPARE(table->rowCount(), 1);
        auto* size = dlg.findChild<QLineEdit*>("AccountSizeField");
        QTest::keyClicks(size, "5000");
        QTest::keyClicks(dlg.findChild<QLineEdit*>("AccountCurrencyField"), "usd");
        QTest::keyClicks(dlg.findChild<QLineEdit*>("RiskPercentField"), "2");
        Click(dlg, "OkButton");
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dir.Read("instruments.ini"),
                 QString("[XAUUSD]\r\nDecimals=2\r\nStopLoss3=500\r\nCost=30\r\n"));
        // The lowercase currency that was typed is stored as USD.
        QVERIFY(dir.Read("SYS").contains("[Account]\r\nSize=5000\r\nCurrency=USD\r\nRiskPercent=2\r\n"));
    }

    void aFailedWriteIsReportedAndTheDialogStaysOpen() {
        test::TGuiTempDir dir;
        // A folder named SYS stands where the file must go, so writing fails. OK must then show
        // one error naming that path and keep the dialog open.
        QVERIFY(QDir().mkdir(dir.File("SYS")));
        TScriptedPrompt prompt;
        TOptionsDialogView dlg;
        dlg.show();
        Click(dlg, "OkButton");
        QVERIFY(dlg.isVisible());
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Kind, std::string("error"));
        QCOMPARE(prompt.Shown[0].Text, "Unable to write to " + dir.Path("SYS"));
    }
};

QTEST_MAIN(OptionsDialogViewTest)
#include "OptionsDialogViewTest.moc"
