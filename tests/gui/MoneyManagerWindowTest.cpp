/*
 * Qt GUI tests drive the money manager window through its three wizard pages by clicking picture
 * buttons, typing into fields and switching combo boxes, then check labels, chart marks, drawn
 * chart colours and the prompts raised. Each test builds a fresh TMoneyFixture, which shows the
 * window and holds a scripted prompt that records every message and takes queued answers. Tests
 * that need market data install a fake workspace as the active one through a guard that lasts for
 * the test's scope. Every widget is found by object name, so renaming one in the window breaks
 * these lookups.
 */
#include "GuiTestSupport.h"

#include "../forms/FakeWorkspace.h"
#include "base/ScriptedPrompt.h"
#include "gui/BalloonHint.h"
#include "gui/ItemChartView.h"
#include "gui/MoneyManagerWindow.h"
#include "gui/PictureButton.h"
#include "gui/QtUserPrompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Members are built in declaration order, so the temp dir and the scripted prompt exist before the
// window is constructed and are destroyed after it.
struct TMoneyFixture {
    test::TGuiTempDir Dir;
    TScriptedPrompt Prompt;
    TMoneyManagerWindow Window;

    TMoneyFixture() { Window.show(); }

    // Fails when the named picture is missing or hidden; pictures on pages the stacked widget
    // isn't showing are hidden, so a click can only reach the current page.
    void Click(const char* picture) {
        auto* button = Window.findChild<TPictureButton*>(QString::fromLatin1(picture));
        QVERIFY2(button && button->isVisible(), picture);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Dereferences the lookup directly, so the label must exist under that object name.
    QString Label(const char* name) const {
        return Window.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QLineEdit* Field(const char* name) const {
        return Window.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    int Page() const { return Window.Pages()->currentIndex(); }
    // Returns each chart item's mark text in item order; a chart with no items gives an empty
    // list.
    QStringList Marks(const char* chart) const {
        const TItemChart& data = Window.findChild<TItemChartView*>(QString::fromLatin1(chart))->Data();
        QStringList marks;
        for (std::size_t i = 0; i < data.Count(); ++i)
            marks << QString::fromStdString(data.MarkText(i));
        return marks;
    }
    // Renders the view with grab and samples one pixel in the view's own coordinates, so the check
    // is on the colours as actually drawn.
    QColor Pixel(const char* chart, QPoint at) const {
        auto* view = Window.findChild<TItemChartView*>(QString::fromLatin1(chart));
        return view->grab().toImage().pixelColor(at);
    }
};

// Accepts a strong red with little green or blue, e.g. (200, 40, 40) passes while (200, 100, 40)
// fails on green.
bool Reddish(QColor c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}
// E.g. (30, 150, 30) passes, while (30, 150, 120) fails on blue.
bool Greenish(QColor c) {
    return c.green() > 100 && c.red() < 90 && c.blue() < 90;
}

} // namespace

// QTest runs each private slot as a separate test function, and each builds its own fixture.
class MoneyManagerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theWizardPagesThroughItsPictures() {
        TMoneyFixture f;
        QCOMPARE(f.Window.size(), QSize(521, 266));
        QVERIFY(!f.Window.isModal());
        QVERIFY(f.Window.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f.Window.Logic().Decimals(), 4); // read on show

        QCOMPARE(f.Page(), 0);
        QCOMPARE(f.Field("AccountField")->text(), QString("10000"));
        QCOMPARE(f.Window.findChild<QComboBox*>("AccountTypeComboBox")->currentText(), QString("MiniForex"));
        // 400$ is 4% of the 10000 account.
        QCOMPARE(f.Label("RiskMoneyLabel"), QString("400$"));
        QCOMPARE(f.Marks("RiskChart"), QStringList({"400", "10,000"}));
        auto* risk = f.Window.findChild<TItemChartView*>("RiskChart");
        QVERIFY(Reddish(f.Pixel("RiskChart", risk->BarRect(0).center())));
        QVERIFY(Greenish(f.Pixel("RiskChart", risk->BarRect(1).center())));

        f.Click("NextImage");
        QCOMPARE(f.Page(), 1);
        // Open 1.2, limit 1.21 and stop loss 1.195, with the bar heights ordered by price below:
        // 1.21 > 1.2 > 1.195.
        QCOMPARE(f.Marks("PricesChart"), QStringList({"1.2", "1.21", "1.195"})); // "0.####"
        auto* prices = f.Window.findChild<TItemChartView*>("PricesChart");
        QVERIFY(prices->BarRect(1).height() > prices->BarRect(0).height());
        QVERIFY(prices->BarRect(0).height() > prices->BarRect(2).height());

        // With a pip of 0.0001, open minus stop is 0.005 = 50 pips and limit minus open is 0.01 =
        // 100 pips; the ratio is 100 / 50 = 2.00 and the lots are 400$ / 50.00$ = 8.00.
        f.Click("CalculateImage");
        QCOMPARE(f.Page(), 2);
        const struct {
            const char* Name;
            const char* Text;
        } results[] = {{"RiskPipsLabel", "50.00"},    {"TradeRiskLabel", "50.00$"},
                       {"RewardPipsLabel", "100.00"}, {"TradeRewardLabel", "100.00$"},
                       {"ProfitRatioLabel", "2.00"},  {"LotsToTradeLabel", "8.00"}};
        for (const auto& r : results)
            QCOMPARE(f.Label(r.Name), QString(r.Text));
        // 50 of 150 pips is 33% and 100 of 150 is 67%.
        QCOMPARE(f.Marks("RiskRewardChart"), QStringList({"33%", "67%"}));
        auto* pie = f.Window.findChild<TItemChartView*>("RiskRewardChart");
        // The red sample lies just right of twelve o'clock and the green one at nine o'clock,
        // which falls outside the first 120 degrees when measured clockwise from the top.
        const QPoint centre = pie->PlotArea().center();
        QVERIFY(Reddish(
            f.Pixel("RiskRewardChart", centre + QPoint(10, -35)))); // risk: the first third from the top
        QVERIFY(Greenish(f.Pixel("RiskRewardChart", centre + QPoint(-30, 0))));
        // The back picture is one widget that follows the current page, so its parent changes as
        // the wizard moves.
        auto* back = f.Window.findChild<TPictureButton*>("BackImage");
        QVERIFY(back->isVisible());
        QCOMPARE(back->parentWidget(), f.Window.Pages()->widget(2));

        f.Click("BackImage");
        QCOMPARE(f.Page(), 1);
        QCOMPARE(back->parentWidget(), f.Window.Pages()->widget(1));
        f.Click("CalculateImage");
        // Reset returns to the first page, puts the open price back to 1 and empties the pie.
        f.Click("ResetImage");
        QCOMPARE(f.Page(), 0);
        QCOMPARE(f.Field("OpenPriceField")->text(), QString("1"));
        QVERIFY(f.Marks("RiskRewardChart").isEmpty());
        f.Click("NextImage");
        f.Click("CalculateImage"); // open equals stop loss
        QCOMPARE(f.Prompt.LastMessage(), std::string("Error in calculations"));
        QCOMPARE(f.Page(), 1);
        f.Click("BackImage");
        f.Click("NextImage");
        // Moving the stop loss below the open price lets the calculation succeed, so Finish can
        // then hide both the window and its logic.
        f.Field("StopLossPriceField")->setText("0.9");
        f.Click("CalculateImage");
        f.Click("FinishImage");
        QVERIFY(!f.Window.isVisible());
        QVERIFY(!f.Window.Logic().Visible());
    }

    void typingRunsTheChangeHandlers() {
        TMoneyFixture f;
        // The queued No answers the risk confirmation raised by typing.
        f.Prompt.Answers.push_back(TMsgResult::No);
        QLineEdit* risk = f.Field("RiskField");
        risk->selectAll();
        QTest::keyClicks(risk, "7");
        QCOMPARE(f.Prompt.Shown.back().Caption, std::string("Confirm Risk Level"));
        // After the No answer the field shows 5, and the risk money follows it: 5% of 10000 is
        // 500$.
        QCOMPARE(risk->text(), QString("5"));
        QCOMPARE(f.Label("RiskMoneyLabel"), QString("500$"));

        f.Window.findChild<QComboBox*>("AccountTypeComboBox")->setCurrentIndex(1); // "Standard"
        QCOMPARE(f.Field("PipCostField")->text(), QString("10.0"));
        // Switching to the Standard account sets the pip cost and raises the risk money tenfold,
        // from 500$ to 5000$.
        QCOMPARE(f.Label("RiskMoneyLabel"), QString("5000$"));

        f.Click("NextImage");
        QLineEdit* open = f.Field("OpenPriceField");
        open->selectAll();
        // A non-numeric price raises an error and leaves the price chart as it was.
        QTest::keyClicks(open, "x");
        QCOMPARE(f.Prompt.LastMessage(), std::string("Incorrect input value"));
        QCOMPARE(f.Marks("PricesChart"), QStringList({"1.2", "1.21", "1.195"})); // the bars stay
    }

    void pricesFromTheActiveWorkspace() {
        TMoneyFixture f;
        test::TFakeWorkspace workspace;
        test::TActiveWorkspaceGuard active(&workspace);
        f.Click("NextImage");
        auto* source = f.Window.findChild<QComboBox*>("PriceSourceComboBox");
        // Choosing the workspace source before it has calculated shows the not-calculated text and
        // switches the source back to Manual.
        source->setCurrentIndex(1); // not calculated yet: back to "Manual"
        QCOMPARE(f.Prompt.LastMessage(), std::string(TMoneyManagerLogic::NotCalculatedText));
        QCOMPARE(source->currentIndex(), 0);

        workspace.NotCalculated_ = false;
        workspace.CurrentPrice = "1.33568";
        workspace.Short.TakeProfit = "1.3387";
        workspace.Short.StopLoss = "1.3327";
        source->setCurrentIndex(1);
        QCOMPARE(f.Field("OpenPriceField")->text(), QString("1.33568"));
        QCOMPARE(f.Field("LimitPriceField")->text(), QString("1.3387"));
        QCOMPARE(f.Field("StopLossPriceField")->text(), QString("1.3327"));
        for (const char* name : {"OpenPriceField", "LimitPriceField", "StopLossPriceField"})
            QVERIFY(!f.Field(name)->isEnabled());
        // Chart marks are rounded to four decimals, so 1.33568 shows as 1.3357 while the field
        // keeps the full text.
        QCOMPARE(f.Marks("PricesChart"), QStringList({"1.3357", "1.3387", "1.3327"}));
        // Going back to Manual enables the fields again but keeps the prices taken from the
        // workspace.
        source->setCurrentIndex(0);
        QVERIFY(f.Field("OpenPriceField")->isEnabled());
        QCOMPARE(f.Field("OpenPriceField")->text(), QString("1.33568"));
    }

    void anInstrumentFromTheWorkspacesSignalSizesTheLots() {
        TMoneyFixture f;
        test::TFakeWorkspace workspace;
        test::TActiveWorkspaceGuard active(&workspace);
        workspace.InstrumentName = "EURUSD";
        workspace.NotCalculated_ = false;
        workspace.CurrentPrice = "1.0850";
        workspace.Short = {TSignalKind::Buy, "1.0830", "1.0880"};
        f.Field("RiskField")->setText("1");
        f.Click("NextImage");
        auto* fromSignal = f.Window.findChild<QPushButton*>("FromSignalButton");
        QVERIFY(fromSignal && fromSignal->isVisible());
        QTest::mouseClick(fromSignal, Qt::LeftButton);
        QCOMPARE(f.Window.findChild<QComboBox*>("InstrumentComboBox")->currentText(), QString("EURUSD"));
        QCOMPARE(f.Field("PipCostField")->text(), QString("10.00"));
        QVERIFY(!f.Field("PipCostField")->isEnabled());
        QCOMPARE(f.Field("StopLossPriceField")->text(), QString("1.0830"));
        f.Click("CalculateImage");
        QCOMPARE(f.Page(), 2);
        // Risk is 1% of 10000 = 100 USD; the stop is 1.0850 - 1.0830 = 20 pips at 10.00 per pip =
        // 200 per lot, so 100 / 200 = 0.5 lots.
        QCOMPARE(f.Label("LotsToTradeLabel"), QString("0.5"));
        QCOMPARE(f.Label("TradeRiskLabel"), QString("100.00 USD"));
        QCOMPARE(f.Label("SizeReasonLabel"), QString());

        // A cross in this account has no rate: no size, and the reason on show.
        f.Click("BackImage");
        // The second click steps from the prices page back to the first page.
        f.Click("BackImage");
        f.Window.findChild<QComboBox*>("InstrumentComboBox")->setEditText("EURGBP");
        QVERIFY(f.Label("SizeReasonLabel").startsWith("No rate of GBP against USD"));
        QVERIFY(f.Window.findChild<QLabel*>("SizeReasonLabel")->isVisible());
        // The missing rate is reported only in the label, with no message box raised.
        QCOMPARE(f.Prompt.Messages(), std::vector<std::string>{});
    }

    void helpBalloonsAtTheirPictures() {
        TMoneyFixture f;
        const char* const onwards[] = {"NextImage", "CalculateImage", "FinishImage"};
        // Each onwards click also moves to the next page, so the next pass finds that page's help
        // picture; on the last page Finish closes the window.
        for (int page = 0; page < 3; ++page) {
            const char* picture = TMoneyManagerLogic::HelpPictures[static_cast<std::size_t>(page)];
            f.Click(picture);
            TBalloonHint* balloon = TBalloonHint::Current();
            QVERIFY(balloon);
            QCOMPARE(balloon->Anchor(), f.Window.Pages()->widget(page)->findChild<QWidget*>(picture));
            QCOMPARE(balloon->Title(), QString("Help"));
            QCOMPARE(balloon->Text(),
                     MessageText(TMoneyManagerLogic::HelpTexts[static_cast<std::size_t>(page)]));
            f.Click(onwards[page]); // a picture button closes it
            QVERIFY(!f.Window.Logic().HelpBalloon().Visible);
            // Polls until the balloon is gone, because it may disappear only after queued events
            // have been processed.
            QTRY_VERIFY(!TBalloonHint::Current());
        }
    }
};

// The generated main creates the application and runs every slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MoneyManagerWindowTest)
#include "MoneyManagerWindowTest.moc"
