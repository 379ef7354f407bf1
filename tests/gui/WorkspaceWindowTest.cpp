#include "GuiTestSupport.h"

#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "gui/Artwork.h"
#include "gui/BalloonHint.h"
#include "gui/PictureButton.h"
#include "gui/PriceChart.h"
#include "gui/QtUserPrompt.h"
#include "gui/SignalPictures.h"
#include "gui/WorkspaceWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

const char* const ShortPrices[10] = {"1.33580", "1.33550", "1.33580", "1.33570", "1.33575",
                                     "1.33565", "1.33570", "1.33570", "1.33569", "1.33568"};
const char* const LongPrices[10] = {"1.3100", "1.3350", "1.3200", "1.3450", "1.3300",
                                    "1.3550", "1.3400", "1.3650", "1.3500", "1.3700"};

// A prompt that runs a step of the test each time the calculation lets events through.
class TEventPrompt : public TScriptedPrompt {
public:
    std::function<void()> OnEvents;
    void ProcessEvents() override {
        TScriptedPrompt::ProcessEvents();
        if (OnEvents) OnEvents();
    }
};

template <typename T> T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

QLineEdit* PriceText(QWidget& window, int number) {
    return window.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(number));
}

void Click(QWidget& window, const char* picture) {
    auto* button = Child<TPictureButton>(window, picture);
    QVERIFY2(button, picture);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types both rows into the fields as a user would.
void TypePrices(QWidget& window) {
    for (int i = 0; i < 10; ++i) {
        QTest::keyClicks(PriceText(window, i + 1), ShortPrices[i]);
        QTest::keyClicks(PriceText(window, i + 11), LongPrices[i]);
    }
}

bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// True when a pixel of the given colour lies within one pixel of p.
bool ColourAround(const QImage& image, QPoint p, QColor colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)) &&
                Near(image.pixelColor(p + QPoint(dx, dy)), colour, 24))
                return true;
    return false;
}

// Every coloured segment of a chart, checked in the window's picture at its middle, and the
// signal label in the corner.
void CheckChart(QWidget& window, const char* name, const TVector& series, TChartKind kind, TSignalKind labelKind) {
    auto* chart = Child<TPriceChart>(window, name);
    QVERIFY(chart && chart->isVisible());
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = chart->pos();
    const TChartDrawing drawing = ChartGeometry(series, kind, chart->width(), chart->height());
    QCOMPARE(drawing.Points.size(), series.size());
    const QRect label(drawing.LabelCorner.X, drawing.LabelCorner.Y, 95, 35);
    int checked = 0;
    for (std::size_t i = 0; i < drawing.SegmentColors.size(); ++i) {
        const QPoint a(drawing.Points[i].X, drawing.Points[i].Y),
            b(drawing.Points[i + 1].X, drawing.Points[i + 1].Y);
        const QPoint middle = (a + b) / 2;
        if (label.adjusted(-3, -3, 3, 3).contains(middle)) continue;
        const TRgb c = drawing.SegmentColors[i];
        QVERIFY2(ColourAround(shot, origin + middle, QColor(c.R, c.G, c.B)),
                 qPrintable(QStringLiteral("%1 segment %2").arg(name).arg(i)));
        ++checked;
    }
    QVERIFY(checked >= 5);
    const QImage picture =
        Picture(LabelPictureName(labelKind)).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint inside(47, 17);
    QVERIFY(Near(shot.pixelColor(origin + label.topLeft() + inside), picture.pixelColor(inside), 8));
}

} // namespace

class WorkspaceWindowTest : public QObject {
    Q_OBJECT

private slots:
    void everyElementAtItsPlace() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        QCOMPARE(w.size(), QSize(1000, 649));
        QCOMPARE(w.windowTitle(), QString("Calculate"));

        const struct {
            const char* Name;
            QRect Place; // a height of 0 leaves the height to the widget
            const char* Tip;
        } elements[] = {
            {"LoadButton", {288, 16, 121, 38}, "Load data from file"},
            {"SaveButton", {410, 16, 122, 38}, "Save data to file"},
            {"ClearButton", {530, 16, 120, 38}, "Clear"},
            {"Image10", {650, 16, 121, 38}, "Options"},
            {"Image11", {772, 16, 121, 37}, "Help"},
            {"ShortRowHelpImage", {201, 63, 40, 18}, "Help"},
            {"Image32", {249, 63, 40, 18}, "Clear"},
            {"AddShortButton", {882, 87, 36, 20}, "Add"},
            {"LongRowHelpImage", {201, 113, 40, 18}, "Help"},
            {"Image33", {249, 113, 40, 18}, "Clear"},
            {"AddHelpImage", {880, 112, 40, 18}, "Help"},
            {"AddLongButton", {882, 135, 36, 20}, "Add"},
            {"ResultHelpImage", {648, 184, 40, 18}, "Help"},
            {"ParametersHelpImage", {145, 281, 40, 18}, "Help"},
            {"PipsHelpImage", {297, 249, 40, 18}, "Help"},
            {"DecimalsHelpImage", {500, 249, 40, 18}, "Help"},
            {"CalculateButton", {344, 240, 148, 37}, "Calculate"},
            {"Image30", {400, 618, 40, 18}, "Help"},
            {"Image31", {912, 618, 40, 18}, "Help"},
            {"Edit1", {16, 88, 73, 0}, nullptr},
            {"Edit10", {664, 88, 73, 0}, nullptr},
            {"ShortTermAddEdit", {784, 88, 73, 0}, nullptr},
            {"Edit11", {16, 136, 73, 0}, nullptr},
            {"Edit20", {664, 136, 73, 0}, nullptr},
            {"LongTermAddEdit", {784, 136, 73, 0}, nullptr},
            {"ComboBox1", {304, 112, 97, 0}, nullptr},
            {"TimeFrameComboBox", {120, 208, 97, 0}, nullptr},
            {"CurrencyComboBox", {120, 232, 97, 0}, nullptr},
            {"MarketComboBox", {120, 256, 97, 0}, nullptr},
            {"StopLossEdit", {296, 218, 73, 0}, nullptr},
            {"TakeProfitEdit", {392, 218, 73, 0}, nullptr},
            {"DecimalComboBox", {490, 218, 56, 0}, nullptr},
            {"ProgressBar1", {312, 280, 209, 17}, nullptr},
            {"FromFileBand", {2, 111, 994, 64}, nullptr},
            {"FromFileNotice", {16, 124, 504, 34}, nullptr},
            {"Image4", {710, 246, 63, 56}, nullptr},
            {"Image5", {927, 246, 63, 56}, nullptr},
            {"Image20", {720, 209, 39, 35}, nullptr},
            {"Image21", {936, 209, 39, 35}, nullptr},
            {"StopLossShortStaticText", {656, 234, 0, 0}, nullptr},
            {"TakeProfitShortStaticText", {656, 256, 0, 0}, nullptr},
            {"PredictedPriceShortStaticText", {656, 278, 0, 0}, nullptr},
            {"StopLossLongStaticText", {872, 234, 0, 0}, nullptr},
            {"TakeProfitLongStaticText", {872, 256, 0, 0}, nullptr},
            {"PredictedPriceLongStaticText", {872, 278, 0, 0}, nullptr},
            {"Label1", {228, 620, 0, 0}, nullptr},
            {"Label2", {740, 620, 0, 0}, nullptr},
            {"PaintBox1", {30, 360, 425, 249}, nullptr},
            {"PaintBox2", {544, 360, 425, 249}, nullptr},
        };
        for (const auto& e : elements) {
            QWidget* widget = Child<QWidget>(w, e.Name);
            QVERIFY2(widget, e.Name);
            QCOMPARE(widget->pos(), e.Place.topLeft());
            if (e.Place.width()) QCOMPARE(widget->width(), e.Place.width());
            if (e.Place.height()) QCOMPARE(widget->height(), e.Place.height());
            if (e.Tip) {
                QCOMPARE(widget->toolTip(), QString(e.Tip));
                QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
            }
        }
        for (int n = 1; n <= 20; ++n)
            QCOMPARE(PriceText(w, n)->pos(), QPoint(16 + 72 * ((n - 1) % 10), n <= 10 ? 88 : 136));

        const struct {
            const char* Name;
            int Count;
            const char* First;
            const char* Shown;
        } selectors[] = {{"TimeFrameComboBox", 7, "5 Min", "15 Min"},
                         {"CurrencyComboBox", 15, "EUR/USD", "EUR/USD"},
                         {"MarketComboBox", 6, "Forex", "Forex"},
                         {"DecimalComboBox", 5, "1", "4"},
                         {"ComboBox1", 2, "Manual", "Manual"}};
        for (const auto& s : selectors) {
            auto* box = Child<QComboBox>(w, s.Name);
            QVERIFY(!box->isEditable());
            QCOMPARE(box->count(), s.Count);
            QCOMPARE(box->itemText(0), QString(s.First));
            QCOMPARE(box->currentText(), QString(s.Shown));
        }
        QCOMPARE(Child<QLineEdit>(w, "StopLossEdit")->text(), QString("30"));
        QCOMPARE(Child<QLineEdit>(w, "TakeProfitEdit")->text(), QString("30"));

        // A new workspace shows no result, no band and no progress.
        for (const char* hidden : {"Image4", "Image5", "Image20", "Image21", "PaintBox1", "PaintBox2",
                                   "Image30", "Image31", "FromFileBand", "FromFileNotice", "ProgressBar1"})
            QVERIFY2(!Child<QWidget>(w, hidden)->isVisible(), hidden);
        QVERIFY(Child<QLineEdit>(w, "StopLossShortStaticText")->isReadOnly());
    }

    void typingAndPicturesGoToTheHandlers() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        TypePrices(w);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(w.Logic().ShortPrice(i), std::string(ShortPrices[i]));
            QCOMPARE(w.Logic().LongPrice(i), std::string(LongPrices[i]));
        }

        QTest::keyClicks(Child<QLineEdit>(w, "ShortTermAddEdit"), "1.33590");
        Click(w, "AddShortButton");
        QCOMPARE(PriceText(w, 1)->text(), QString("1.33550"));
        QCOMPARE(PriceText(w, 9)->text(), QString("1.33568"));
        QCOMPARE(PriceText(w, 10)->text(), QString("1.33590"));
        QCOMPARE(Child<QLineEdit>(w, "ShortTermAddEdit")->text(), QString());
        Click(w, "AddLongButton"); // nothing to add
        QCOMPARE(prompt.LastMessage(), std::string("No data entered!"));
        QTest::keyClicks(Child<QLineEdit>(w, "LongTermAddEdit"), "1.3800");
        QTest::keyClick(Child<QLineEdit>(w, "LongTermAddEdit"), Qt::Key_Return);
        QCOMPARE(PriceText(w, 20)->text(), QString("1.3800"));

        auto* market = Child<QComboBox>(w, "MarketComboBox");
        auto* currency = Child<QComboBox>(w, "CurrencyComboBox");
        currency->setCurrentIndex(13);
        market->setCurrentIndex(2);
        QVERIFY(!currency->isVisible());
        market->setCurrentIndex(0);
        QVERIFY(currency->isVisible());
        QCOMPARE(currency->currentText(), QString("GOLD"));

        auto* stopLoss = Child<QLineEdit>(w, "StopLossEdit");
        stopLoss->selectAll();
        QTest::keyClicks(stopLoss, "77");
        QCOMPARE(w.Logic().StopLossText(), std::string("77"));
        Child<QComboBox>(w, "TimeFrameComboBox")->setCurrentIndex(5); // "1 Day": the stored values
        QCOMPARE(stopLoss->text(), QString("80"));
        QCOMPARE(Child<QLineEdit>(w, "TakeProfitEdit")->text(), QString("120"));

        Click(w, "Image32");
        for (int n = 1; n <= 10; ++n)
            QVERIFY(PriceText(w, n)->text().isEmpty());
        QCOMPARE(PriceText(w, 11)->text(), QString("1.3350"));
        Click(w, "ClearButton");
        QVERIFY(PriceText(w, 20)->text().isEmpty());
        QCOMPARE(Child<QComboBox>(w, "TimeFrameComboBox")->currentText(), QString("1 Day"));
    }

    void calculateShowsBothColumnsAndPaintsTheCharts() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(7);
        w.show();
        TypePrices(w);
        Click(w, "CalculateButton");
        const TWorkspaceLogic& ws = w.Logic();
        QVERIFY(!ws.NotCalculated());
        QVERIFY(prompt.ProcessEventsCalls >= 10000); // the window was let through all along the teaching
        QVERIFY(!Child<QProgressBar>(w, "ProgressBar1")->isVisible());

        const struct {
            TSignalKind Kind;
            const char *Signal, *Arrow, *StopLoss, *TakeProfit, *Predicted, *Probability, *Help;
            std::string Texts[4];
        } columns[] = {{ws.ShortSignalKind(),
                        "Image4",
                        "Image20",
                        "StopLossShortStaticText",
                        "TakeProfitShortStaticText",
                        "PredictedPriceShortStaticText",
                        "Label1",
                        "Image30",
                        {ws.StopLossShortText(), ws.TakeProfitShortText(),
                         ws.PredictedShortText(), ws.ShortProbabilityText()}},
                       {ws.LongSignalKind(),
                        "Image5",
                        "Image21",
                        "StopLossLongStaticText",
                        "TakeProfitLongStaticText",
                        "PredictedPriceLongStaticText",
                        "Label2",
                        "Image31",
                        {ws.StopLossLongText(), ws.TakeProfitLongText(),
                         ws.PredictedLongText(), ws.LongProbabilityText()}}};
        for (const auto& c : columns) {
            auto* signal = Child<QLabel>(w, c.Signal);
            auto* arrow = Child<QLabel>(w, c.Arrow);
            QVERIFY(signal->isVisible() && arrow->isVisible() && Child<QWidget>(w, c.Help)->isVisible());
            QCOMPARE(signal->pixmap().toImage(), Picture(SignalPictureName(c.Kind)).toImage());
            QCOMPARE(arrow->pixmap().toImage(), Picture(ArrowPictureName(c.Kind)).toImage());
            QCOMPARE(Child<QLineEdit>(w, c.StopLoss)->text().toStdString(), c.Texts[0]);
            QCOMPARE(Child<QLineEdit>(w, c.TakeProfit)->text().toStdString(), c.Texts[1]);
            QCOMPARE(Child<QLabel>(w, c.Predicted)->text().toStdString(), c.Texts[2]);
            QVERIFY(!c.Texts[2].empty());
            auto* probability = Child<QLabel>(w, c.Probability);
            QCOMPARE(probability->text().toStdString(), c.Texts[3]);
            QVERIFY(probability->font().italic());
            QCOMPARE(probability->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
        CheckChart(w, "PaintBox1", ws.ShortChart(), TChartKind::ShortTerm, ws.ShortSignalKind());
        CheckChart(w, "PaintBox2", ws.LongChart(), TChartKind::LongTerm, ws.LongSignalKind());

        Click(w, "CalculateButton"); // nothing new to calculate
        QCOMPARE(prompt.LastMessage(), std::string("Signal was allready calculated for this data"));
        QTest::keyClick(PriceText(w, 3), Qt::Key_Backspace); // a changed price can be calculated again
        QVERIFY(ws.NotCalculated());
        Click(w, "ClearButton");
        QVERIFY(!Child<QWidget>(w, "PaintBox1")->isVisible());
        QVERIFY(!Child<QWidget>(w, "Image5")->isVisible());
        QVERIFY(Child<QLineEdit>(w, "StopLossLongStaticText")->text().isEmpty());
    }

    void staysResponsiveAndRefusesWhileTeaching() {
        test::TGuiTempDir dir;
        TEventPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(3);
        w.show();
        TypePrices(w);
        bool probed = false;
        prompt.OnEvents = [&] {
            if (probed || w.Logic().ProgressPosition < 100) return;
            probed = true;
            auto* progress = Child<QProgressBar>(w, "ProgressBar1");
            QVERIFY(progress->isVisible());
            QCOMPARE(progress->maximum(), 10000);
            QCOMPARE(progress->value(), w.Logic().ProgressPosition);
            QTest::keyClicks(PriceText(w, 1), "9"); // typing is put back
            QCOMPARE(PriceText(w, 1)->text(), QString(ShortPrices[0]));
            Click(w, "ClearButton");
            QCOMPARE(PriceText(w, 20)->text(), QString(LongPrices[9]));
            QVERIFY(!w.close()); // the window cannot go while it teaches
            QVERIFY(w.isVisible());
        };
        Click(w, "CalculateButton");
        QVERIFY(probed);
        QVERIFY(!w.Logic().NotCalculated());
        QVERIFY(Child<QWidget>(w, "PaintBox2")->isVisible());
    }

    void loadAnExportThroughTheOpenDialog() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        prompt.FileNames.push_back(std::nullopt);
        Click(w, "LoadButton"); // cancelled: back to "Manual"
        QCOMPARE(Child<QComboBox>(w, "ComboBox1")->currentText(), QString("Manual"));
        QVERIFY(PriceText(w, 11)->isVisible());

        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/import_metatrader_60.csv");
        Click(w, "LoadButton");
        QCOMPARE(w.windowTitle(), QString("Calculate - import_metatrader_60.csv"));
        auto* mode = Child<QComboBox>(w, "ComboBox1");
        QCOMPARE(mode->currentText(), QString("From File"));
        QCOMPARE(mode->pos(), QPoint(432, 139));
        QVERIFY(mode->isVisible());
        auto* notice = Child<QLabel>(w, "FromFileNotice");
        QVERIFY(notice->isVisible() && Child<QWidget>(w, "FromFileBand")->isVisible());
        QVERIFY(
            notice->text().startsWith("Long Term price data (for peaks and valleys) is successfully loaded"));
        QVERIFY(notice->font().italic() && notice->wordWrap());
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(Qt::white));
        for (QWidget* hidden : {static_cast<QWidget*>(PriceText(w, 11)), Child<QWidget>(w, "LongTermAddEdit"),
                                Child<QWidget>(w, "AddLongButton")})
            QVERIFY(!hidden->isVisible());
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(PriceText(w, n)->text().toStdString(), w.Logic().ShortPrice(n - 1));
        QCOMPARE(PriceText(w, 10)->text(), QString("1.0819"));
        QCOMPARE(w.Logic().LongPrices().size(), std::size_t(50));

        mode->setCurrentIndex(0);
        QCOMPARE(mode->pos(), QPoint(304, 112));
        QVERIFY(!notice->isVisible());
        QVERIFY(PriceText(w, 11)->isVisible());
    }

    void saveAndReopen() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(11);
        w.show();
        TypePrices(w);
        Click(w, "CalculateButton");
        prompt.FileNames.push_back(dir.Path("eurusd"));
        Click(w, "SaveButton");
        QCOMPARE(w.windowTitle(), QString("Calculate - eurusd.SAV"));

        TWorkspaceWindow reopened;
        reopened.show();
        prompt.FileNames.push_back(dir.Path("eurusd.SAV"));
        Click(reopened, "LoadButton");
        QCOMPARE(reopened.windowTitle(), QString("Calculate - eurusd.SAV"));
        for (int n = 1; n <= 20; ++n)
            QCOMPARE(PriceText(reopened, n)->text(), PriceText(w, n)->text());
        for (const char* name : {"StopLossShortStaticText", "TakeProfitShortStaticText",
                                 "StopLossLongStaticText", "TakeProfitLongStaticText"})
            QCOMPARE(Child<QLineEdit>(reopened, name)->text(), Child<QLineEdit>(w, name)->text());
        for (const char* name :
             {"PredictedPriceShortStaticText", "PredictedPriceLongStaticText", "Label1", "Label2"})
            QCOMPARE(Child<QLabel>(reopened, name)->text(), Child<QLabel>(w, name)->text());
        for (const char* name : {"Image4", "Image5", "Image20", "Image21", "PaintBox1", "PaintBox2"})
            QVERIFY2(Child<QWidget>(reopened, name)->isVisible(), name);
        QCOMPARE(Child<QLabel>(reopened, "Image5")->pixmap().toImage(),
                 Child<QLabel>(w, "Image5")->pixmap().toImage());
        CheckChart(reopened, "PaintBox1", reopened.Logic().ShortChart(), TChartKind::ShortTerm,
                   w.Logic().ShortSignalKind());
        QVERIFY(!reopened.Logic().NotCalculated());
    }

    void closingAsksOnlyWhenCalculated() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        {
            TWorkspaceWindow w;
            w.show();
            TypePrices(w);
            QVERIFY(w.close());
            QVERIFY(prompt.Shown.empty());
        }
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(5);
        w.show();
        TypePrices(w);
        Click(w, "CalculateButton");
        prompt.Answers.push_back(TMsgResult::No);
        QVERIFY(w.close());
        QCOMPARE(prompt.Shown.size(), std::size_t(1));
        QCOMPARE(prompt.Shown[0].Text, std::string("Do you want yo save data?"));
        QCOMPARE(prompt.Shown[0].Buttons, TMsgButtons::YesNo);
    }

    void helpPicturesOpenTheirBalloons() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        const struct {
            const char* Name;
            int Tag;
        } pictures[] = {{"ShortRowHelpImage", 0}, {"LongRowHelpImage", 1},  {"ParametersHelpImage", 2},
                        {"PipsHelpImage", 3},     {"DecimalsHelpImage", 4}, {"AddHelpImage", 5},
                        {"ResultHelpImage", 6}};
        for (const auto& p : pictures) {
            Click(w, p.Name);
            TBalloonHint* balloon = TBalloonHint::Current();
            QVERIFY2(balloon, p.Name);
            QCOMPARE(balloon->Anchor(), Child<QWidget>(w, p.Name));
            QCOMPARE(balloon->Title(), QString("Help"));
            QCOMPARE(balloon->Text(), MessageText(WorkspaceHelpTexts[p.Tag]));
            QCOMPARE(w.Logic().BalloonTag, p.Tag);
        }
        QTest::mouseClick(PriceText(w, 1), Qt::LeftButton); // a click elsewhere closes it
        QVERIFY(!TBalloonHint::Current());
    }

    void shortRowBalloonOpensLeftAndDownAndLetsCalculateThrough() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.move(0, 0);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Click(w, "ShortRowHelpImage");
        TBalloonHint* balloon = TBalloonHint::Current();
        QVERIFY(balloon);
        auto* help = Child<QWidget>(w, "ShortRowHelpImage");
        const QRect picture(help->mapToGlobal(QPoint(0, 0)), help->size());
        const QRect screen = help->screen()->availableGeometry();
        const QRect shown = balloon->geometry();
        QVERIFY(shown.top() >= picture.bottom());
        QVERIFY(shown.left() < picture.center().x() && picture.center().x() < shown.right());
        // Out to the left: as far as the screen lets it, or all of it.
        QVERIFY(shown.left() == screen.left() || shown.right() < picture.right() + 30);

        // The balloon covers Calculate; a click there reaches the window under the balloon, the
        // way the window system hands a click to the topmost window that takes input at its point.
        auto* calculate = Child<QWidget>(w, "CalculateButton");
        const QPoint at = calculate->mapToGlobal(calculate->rect().center());
        QVERIFY(balloon->mask().contains(balloon->mapFromGlobal(at)));
        const bool balloonTakesIt = !balloon->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
        QWidget* target = balloonTakesIt ? static_cast<QWidget*>(balloon) : w.childAt(w.mapFromGlobal(at));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(at));
        QVERIFY(!w.Logic().NotCalculated());
        QVERIFY(!TBalloonHint::Current());
    }
};

QTEST_MAIN(WorkspaceWindowTest)
#include "WorkspaceWindowTest.moc"
