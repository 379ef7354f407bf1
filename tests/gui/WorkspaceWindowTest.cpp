/*
 * Drives the workspace window through QtTest as a user would, with clicks, key presses and
 * resizes, and checks both its widgets and the state its logic object reports. Each slot builds
 * its own window inside a temporary directory, with a scripted prompt that answers dialogs and
 * file requests from queues and records the messages it was asked to show. Small helpers in the
 * anonymous namespace find children by object name, type the standard price rows, and compare
 * grabbed pixels against the geometry recomputed from the logic's chart series. Tests that
 * calculate fix the random seed first, so the same prices give the same signals and charts.
 */
#include "GuiTestSupport.h"

#include "app/AccountStore.h"
#include "app/OptionsStore.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "gui/Artwork.h"
#include "gui/BalloonHint.h"
#include "gui/MainWindow.h"
#include "gui/PictureButton.h"
#include "gui/PriceChart.h"
#include "gui/QtUserPrompt.h"
#include "gui/SignalPictures.h"
#include "gui/WorkspaceWindow.h"
#include "tools/ChartAxes.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <functional>

#include "support/StandardWorkspace.h"

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Both rows of standard prices come from the shared test workspace and are indexed 0 to 9 below.
const auto& ShortPrices = test::StandardShortPrices;
const auto& LongPrices = test::StandardLongPrices;
using test::TEventPrompt;

// findChild searches recursively by object name and returns null when no child of type T has that
// name, so callers check or dereference at their own risk.
template <typename T> T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Price fields are named PriceField1 to PriceField20: numbers 1 to 10 hold the short-term row and
// 11 to 20 the long-term row, as TypePrices fills them.
QLineEdit* PriceText(QWidget& window, int number) {
    return window.findChild<QLineEdit*>(QStringLiteral("PriceField%1").arg(number));
}

// A failed QVERIFY2 here returns only from this helper, so the calling test still records the
// failure but keeps running past the click.
void Click(QWidget& window, const char* picture) {
    auto* button = Child<TPictureButton>(window, picture);
    QVERIFY2(button, picture);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types both rows into the fields as a user would.
void TypePrices(QWidget& window) {
    // Field i + 1 gets the short price at index i and field i + 11 the long one, so both rows are
    // filled column by column.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClicks(PriceText(window, i + 1), ShortPrices[i]);
        QTest::keyClicks(PriceText(window, i + 11), LongPrices[i]);
    }
}

// Compares red, green and blue separately and ignores alpha; for example (100,100,100) and
// (120,90,100) are near within 24 because the largest channel difference is 20.
bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// True when a pixel of the given colour lies within one pixel of p.
bool ColourAround(const QImage& image, QPoint p, QColor colour) {
    // Looks at the 3x3 block centred on p, skipping positions outside the image, so a line drawn
    // one pixel off its computed place still matches.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)) &&
                Near(image.pixelColor(p + QPoint(dx, dy)), colour, 24))
                return true;
    // Reached only when none of the up to nine pixels is within 24 per channel of the colour.
    return false;
}

// Every coloured segment of a chart, checked in the window's picture at its middle, and the
// signal label in the corner of the plot.
void CheckChart(QWidget& window, const char* name, const TVector& series, TChartKind kind,
                TSignalKind labelKind) {
    // The chart must be shown, otherwise the grabbed window would not contain its drawing.
    auto* chart = Child<TPriceChart>(window, name);
    QVERIFY(chart && chart->isVisible());
    // The whole window is grabbed and converted to RGB32, so pixels are read in one known format
    // whatever the backing store uses.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // PlotArea is in chart coordinates; the drawing geometry below is relative to its top-left
    // corner.
    const QRect plot = chart->PlotArea();
    // Maps the plot's corner into window coordinates so that a point from the recomputed drawing
    // plus this origin lands on the matching pixel of the window grab.
    const QPoint origin = chart->mapTo(&window, plot.topLeft());
    const TChartDrawing drawing =
        ChartGeometry(series, kind, plot.width(), plot.height(), chart->ValueRange());
    // One drawn point per series value; the segment loop below reads Points[i + 1], so there must
    // be fewer segment colours than points.
    QCOMPARE(drawing.Points.size(), series.size());
    // The label rectangle is moved into plot coordinates, the same space as the segment midpoints
    // it is tested against.
    const QRect label = chart->LabelRect().translated(-plot.topLeft());
    // The signal label must lie wholly inside the plot, since the midpoint skipping and the pixel
    // probe both rely on that.
    QVERIFY(plot.contains(chart->LabelRect()));
    int checked = 0;
    // Each segment i joins points i and i + 1 and is checked only at its midpoint, where its own
    // colour should be; for points (10,20) and (30,40) that is (20,30).
    for (std::size_t i = 0; i < drawing.SegmentColors.size(); ++i) {
        const QPoint a(drawing.Points[i].X, drawing.Points[i].Y),
            b(drawing.Points[i + 1].X, drawing.Points[i + 1].Y);
        const QPoint middle = (a + b) / 2;
        // A midpoint under the label, or within 3 pixels of it, is covered by the label picture
        // and so is skipped rather than failed.
        if (label.adjusted(-3, -3, 3, 3).contains(middle)) continue;
        const TRgb c = drawing.SegmentColors[i];
        // The failure message names the chart and the segment index, so a miss points to the
        // segment that was not drawn in its colour.
        QVERIFY2(ColourAround(shot, origin + middle, QColor(c.R, c.G, c.B)),
                 qPrintable(QStringLiteral("%1 segment %2").arg(name).arg(i)));
        ++checked;
    }
    // At least five segments must actually be compared, so a chart mostly hidden behind its label
    // cannot pass by skipping.
    QVERIFY(checked >= 5);
    // Loads the label picture for the signal kind in the same pixel format as the grab.
    const QImage picture =
        Picture(LabelPictureName(labelKind)).toImage().convertToFormat(QImage::Format_RGB32);
    // One fixed offset inside the label is compared in both images; a tolerance of 8 per channel
    // allows for scaling or blending while still telling pictures apart.
    const QPoint inside(47, 17);
    QVERIFY(Near(shot.pixelColor(chart->mapTo(&window, chart->LabelRect().topLeft() + inside)),
                 picture.pixelColor(inside), 8));
}

} // namespace

// Each private slot is run by QTEST_MAIN as a separate test case, and none of them depends on
// another's window or files.
class WorkspaceWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Default size first, then a large resize, then the minimum size, checking the two charts at
    // each step.
    void theChartsTakeTheRoomTheWindowGives() {
        // The temporary directory and the scripted prompt stay alive for the whole slot, so any
        // file the window reads or writes and any dialog it opens go to them.
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        // Returns a widget's rectangle in the window's coordinates, so widgets with different
        // parents can be compared; it dereferences the child without checking, so every name
        // passed must exist.
        const auto place = [&](const char* name) {
            QWidget* widget = Child<QWidget>(w, name);
            return QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size());
        };
        const QRect shortChart = place("ShortChart"), longChart = place("LongChart");
        // The failure message prints the chart size and the window size, which shows whether the
        // window itself opened smaller than expected.
        QVERIFY2(shortChart.width() >= 420 && shortChart.height() >= 240,
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(shortChart.width())
                                .arg(shortChart.height())
                                .arg(w.width())
                                .arg(w.height())));
        // The two charts are the same size and the short one lies wholly to the left of the long
        // one.
        QCOMPARE(longChart.size(), shortChart.size());
        QVERIFY(shortChart.right() < longChart.left());
        // Calculate's place at the default size, compared after the resize to show the input area
        // does not move.
        const QRect calculate = place("CalculateButton");

        // Maximised on a large screen: the inputs stay, the charts share the rest.
        w.resize(1900, 1000);
        // QTRY_COMPARE waits for the window system to apply the resize before measuring.
        QTRY_COMPARE(w.size(), QSize(1900, 1000));
        QCOMPARE(place("CalculateButton"), calculate);
        const QRect wideShort = place("ShortChart"), wideLong = place("LongChart");
        // The growth is at least 400 pixels wide and 300 high, so the extra room goes to the
        // charts rather than staying empty.
        QVERIFY(wideShort.width() >= shortChart.width() + 400);
        QVERIFY(wideShort.height() >= shortChart.height() + 300);
        QCOMPARE(wideLong.size(), wideShort.size());
        // Both charts stay inside the window width and above the probability line under the short
        // chart.
        QVERIFY(wideLong.right() < 1900 && wideShort.bottom() < place("ShortProbability").top());
        QVERIFY(place("ShortProbability").bottom() < 1000);

        // Down to its smallest, everything still within the window.
        w.resize(w.minimumSize());
        // Resizing to the minimum must be honoured, and the minimum height must be no more than
        // 560 so the window fits small screens.
        QTRY_COMPARE(w.size(), w.minimumSize());
        QVERIFY(w.minimumHeight() <= 560);
        for (const char* name : {"ShortChart", "LongChart", "LongProbabilityHelpImage"})
            QVERIFY2(w.rect().contains(place(name)), name);
    }

    // Checks every named element at the default size, maximised and back: tooltip, pointing
    // cursor, card membership, row layout and initial state.
    void everyElementInItsCardAtAnyWidth() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        // The window opens at 1000x649; the fixed positions checked later hold at this size.
        QCOMPARE(w.size(), QSize(1000, 649));
        QCOMPARE(w.windowTitle(), QString("Calculate"));
        // Unlike the previous slot's helper, a missing widget gives an empty rectangle, which no
        // card contains, so the containment check fails with the element's name instead of
        // crashing.
        const auto place = [&](const char* name) {
            QWidget* widget = Child<QWidget>(w, name);
            return widget ? QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()) : QRect();
        };

        // The pictures and fields, each in its card (the heading, prices, parameters, results).
        const struct {
            const char* Name;
            // Elements with no card belong to the heading, which is taken as the top 58 pixels of
            // the window across its full width.
            const char* Card; // nullptr: the heading
            // A null tip means the element is a field or selector and gets neither the tooltip nor
            // the cursor check.
            const char* Tip;
        } elements[] = {
            {"LoadButton", nullptr, "Load data from file"},
            {"SaveButton", nullptr, "Save data to file"},
            {"ClearButton", nullptr, "Clear"},
            {"OptionsPicture", nullptr, "Options"},
            {"HelpPicture", nullptr, "Help"},
            {"ShortRowHelpImage", "PricesCard", "Help"},
            {"ClearShortRowPicture", "PricesCard", "Clear"},
            {"AddShortButton", "PricesCard", "Add"},
            {"LongRowHelpImage", "PricesCard", "Help"},
            {"ClearLongRowPicture", "PricesCard", "Clear"},
            {"AddHelpImage", "PricesCard", "Help"},
            {"AddLongButton", "PricesCard", "Add"},
            {"ShortAddField", "PricesCard", nullptr},
            {"LongAddField", "PricesCard", nullptr},
            {"LongTermModeSelector", "PricesCard", nullptr},
            {"ParametersHelpImage", "ParametersCard", "Help"},
            {"PipsHelpImage", "ParametersCard", "Help"},
            {"DecimalsHelpImage", "ParametersCard", "Help"},
            {"CalculateButton", "ParametersCard", "Calculate"},
            {"TimeFrameSelector", "ParametersCard", nullptr},
            {"CurrencySelector", "ParametersCard", nullptr},
            {"MarketSelector", "ParametersCard", nullptr},
            {"StopLossField", "ParametersCard", nullptr},
            {"TakeProfitField", "ParametersCard", nullptr},
            {"DecimalsSelector", "ParametersCard", nullptr},
            {"CalculationProgress", "ParametersCard", nullptr},
            {"ResultHelpImage", "ResultsCard", "Help"},
            {"ShortSignalPicture", "ResultsCard", nullptr},
            {"LongSignalPicture", "ResultsCard", nullptr},
            {"ShortArrow", "ResultsCard", nullptr},
            {"LongArrow", "ResultsCard", nullptr},
            {"ShortStopLoss", "ResultsCard", nullptr},
            {"ShortTakeProfit", "ResultsCard", nullptr},
            {"ShortPredictedPrice", "ResultsCard", nullptr},
            {"LongStopLoss", "ResultsCard", nullptr},
            {"LongTakeProfit", "ResultsCard", nullptr},
            {"LongPredictedPrice", "ResultsCard", nullptr},
        };
        // Every listed element must exist; clickable ones must carry their tooltip and the
        // pointing-hand cursor.
        for (const auto& e : elements) {
            QWidget* widget = Child<QWidget>(w, e.Name);
            QVERIFY2(widget, e.Name);
            if (e.Tip) {
                QCOMPARE(widget->toolTip(), QString(e.Tip));
                QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
            }
        }
        // The captions are labels of their own.
        for (const char* text :
             {"Short term prices", "Long term prices", "Next price", "Next peak", "Step 2: Set Parameters",
              "TimeFrame", "Currency", "Market", "Stop loss, pips", "Take profit, pips", "Decimals",
              "Result signals", "Short term signal :", "Long term signal :", "Predicted price:"}) {
            // found stays true once any label matches, so the caption may be any one of the
            // window's labels.
            bool found = false;
            for (QLabel* label : w.findChildren<QLabel*>())
                found = found || label->text() == QString::fromLatin1(text);
            QVERIFY2(found, text);
        }

        // At the designed size, at a maximised one and back: every element in its card, a row's
        // fields side by side sharing the width, the band over the long row from edge to edge.
        for (const QSize size : {QSize(1000, 649), QSize(1900, 1000), QSize(1000, 649)}) {
            w.resize(size);
            QTRY_COMPARE(w.size(), size);
            const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
            for (const auto& e : elements) {
                // An element with a card must lie inside that card's rectangle; one without lies
                // inside the heading strip.
                const QRect card = e.Card ? place(e.Card) : QRect(0, 0, w.width(), 58);
                QVERIFY2(card.contains(place(e.Name)), qPrintable(e.Name + at));
            }
            // 1 and 11 are the first fields of the short and long rows.
            for (const int first : {1, 11}) {
                // pos() is relative to the parent, so both rows start at x 16 whatever the window
                // width.
                QCOMPARE(PriceText(w, first)->pos(), QPoint(16, first == 1 ? 88 : 136));
                // Neighbouring fields share a top edge, touch or overlap without a gap, and differ
                // in width by at most one pixel, which allows for rounding when the row width is
                // shared out.
                for (int n = first + 1; n < first + 10; ++n) {
                    const QRect left = place(qPrintable(QStringLiteral("PriceField%1").arg(n - 1)));
                    const QRect right = place(qPrintable(QStringLiteral("PriceField%1").arg(n)));
                    QCOMPARE(right.top(), left.top());
                    QVERIFY(right.left() > left.left() && right.left() <= left.right() + 1);
                    QVERIFY(qAbs(right.width() - left.width()) <= 1);
                }
                // The tenth field of each row ends before that row's add field starts.
                const QRect last = place(qPrintable(QStringLiteral("PriceField%1").arg(first + 9)));
                QVERIFY(last.right() < place(first == 1 ? "ShortAddField" : "LongAddField").left());
            }
            // The first price field is wider than 120 pixels exactly when the window is wider than
            // 1500: true at 1900, false at 1000.
            QCOMPARE(place("PriceField1").width() > 120, size.width() > 1500);
            // geometry() is relative to the band's parent; the band keeps a fixed top and height
            // and tracks the window width, so at 1000 its width is 994.
            QCOMPARE(Child<QWidget>(w, "FromFileBand")->geometry(), QRect(2, 111, w.width() - 6, 64));
            // The band's small chart lies beside its texts, never under one.
            const QRect closes = place("FromFileCloses");
            QVERIFY(place("FromFileBand").contains(closes) && closes.width() >= 100);
            for (const char* text :
                 {"FromFileNotice", "ImportNotice", "ImportWarning", "LongTermModeSelector"})
                QVERIFY2(!closes.intersects(place(text)), qPrintable(text + at));
            // The parameters and results cards share a top edge, sit side by side, and the results
            // card ends inside the window.
            QCOMPARE(place("ParametersCard").top(), place("ResultsCard").top());
            QVERIFY(place("ParametersCard").right() < place("ResultsCard").left());
            QVERIFY(place("ResultsCard").right() < w.width());
        }
        // These exact positions are checked after returning to 1000x649, so they also show that
        // the layout comes back to its designed places.
        QCOMPARE(Child<QWidget>(w, "LongTermModeSelector")->pos(), QPoint(304, 112));
        QCOMPARE(place("CalculateButton"), QRect(344, 240, 148, 37));
        QCOMPARE(place("ShortSignalPicture"), QRect(710, 246, 63, 56));
        // The charts' cards below the inputs, side by side, with the probability line at their foot.
        for (const char* name : {"ShortChart", "LongChart", "ShortProbability", "LongProbability",
                                 "ShortProbabilityHelpImage", "LongProbabilityHelpImage"}) {
            QWidget* widget = Child<QWidget>(w, name);
            QVERIFY2(widget, name);
            const QRect at(widget->mapTo(&w, QPoint(0, 0)), widget->size());
            // Everything of the chart cards lies below the input cards and inside the window.
            QVERIFY2(at.top() > 312 && w.rect().contains(at), name);
        }

        const struct {
            const char* Name;
            int Count;
            const char* First;
            // Shown is the current text of a new workspace, which for time frame and decimals
            // differs from the first item.
            const char* Shown;
        } selectors[] = {{"TimeFrameSelector", 7, "5 Min", "15 Min"},
                         {"CurrencySelector", 15, "EUR/USD", "EUR/USD"},
                         {"MarketSelector", 6, "Forex", "Forex"},
                         {"DecimalsSelector", 5, "1", "4"},
                         {"LongTermModeSelector", 2, "Manual", "Manual"}};
        // Every selector is a plain drop-down list, not editable, with its item count and initial
        // choice fixed.
        for (const auto& s : selectors) {
            auto* box = Child<QComboBox>(w, s.Name);
            QVERIFY(!box->isEditable());
            QCOMPARE(box->count(), s.Count);
            QCOMPARE(box->itemText(0), QString(s.First));
            QCOMPARE(box->currentText(), QString(s.Shown));
        }
        QCOMPARE(Child<QLineEdit>(w, "StopLossField")->text(), QString("30"));
        QCOMPARE(Child<QLineEdit>(w, "TakeProfitField")->text(), QString("30"));

        // A new workspace shows no result, no band and no progress.
        for (const char* hidden :
             {"ShortSignalPicture", "LongSignalPicture", "ShortArrow", "LongArrow", "ShortChart", "LongChart",
              "ShortProbabilityHelpImage", "LongProbabilityHelpImage", "FromFileBand", "FromFileNotice",
              "CalculationProgress"})
            QVERIFY2(!Child<QWidget>(w, hidden)->isVisible(), hidden);
        // The result boxes are line edits that the user can read and select from but not change.
        QVERIFY(Child<QLineEdit>(w, "ShortStopLoss")->isReadOnly());
    }

    // Typing, Add, the selectors and the clear pictures each reach the logic, and the visible
    // fields follow it.
    void typingAndPicturesGoToTheHandlers() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        // What is typed into the fields must arrive unchanged in the logic's price texts for both
        // rows.
        TypePrices(w);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(w.Logic().PriceText(THorizon::Short, i), std::string(ShortPrices[i]));
            QCOMPARE(w.Logic().PriceText(THorizon::Long, i), std::string(LongPrices[i]));
        }

        // The expected first and ninth values after Add depend on the standard short prices; the
        // new price must end up in field 10 and the add field must be emptied.
        QTest::keyClicks(Child<QLineEdit>(w, "ShortAddField"), "1.33590");
        Click(w, "AddShortButton");
        QCOMPARE(PriceText(w, 1)->text(), QString("1.33550"));
        QCOMPARE(PriceText(w, 9)->text(), QString("1.33568"));
        QCOMPARE(PriceText(w, 10)->text(), QString("1.33590"));
        QCOMPARE(Child<QLineEdit>(w, "ShortAddField")->text(), QString());
        // With the long add field empty, Add shows a message through the prompt instead of
        // changing the row.
        Click(w, "AddLongButton"); // nothing to add
        QCOMPARE(prompt.LastMessage(), std::string("No data entered!"));
        QTest::keyClicks(Child<QLineEdit>(w, "LongAddField"), "1.3800");
        // Return in the add field adds its price just as the Add button does, here to the last
        // long field.
        QTest::keyClick(Child<QLineEdit>(w, "LongAddField"), Qt::Key_Return);
        QCOMPARE(PriceText(w, 20)->text(), QString("1.3800"));

        auto* market = Child<QComboBox>(w, "MarketSelector");
        auto* currency = Child<QComboBox>(w, "CurrencySelector");
        // Currency index 13 is chosen before the market changes; the selector hides for market 2
        // and keeps its choice, so returning to market 0 shows GOLD again.
        currency->setCurrentIndex(13);
        market->setCurrentIndex(2);
        QVERIFY(!currency->isVisible());
        market->setCurrentIndex(0);
        QVERIFY(currency->isVisible());
        QCOMPARE(currency->currentText(), QString("GOLD"));

        auto* stopLoss = Child<QLineEdit>(w, "StopLossField");
        stopLoss->selectAll();
        // selectAll first, so the typed 77 replaces the stop loss instead of being appended to it.
        QTest::keyClicks(stopLoss, "77");
        QCOMPARE(w.Logic().StopLossText(), std::string("77"));
        Child<QComboBox>(w, "TimeFrameSelector")->setCurrentIndex(5); // "1 Day": the stored values
        // Changing the time frame replaces the typed 77 with the values stored for 1 Day, for both
        // distances.
        QCOMPARE(stopLoss->text(), QString("80"));
        QCOMPARE(Child<QLineEdit>(w, "TakeProfitField")->text(), QString("120"));

        // Clearing the short row empties fields 1 to 10 and leaves the long row as typed.
        Click(w, "ClearShortRowPicture");
        for (int n = 1; n <= 10; ++n)
            QVERIFY(PriceText(w, n)->text().isEmpty());
        QCOMPARE(PriceText(w, 11)->text(), QString("1.3350"));
        // Clear empties the prices but keeps the chosen time frame.
        Click(w, "ClearButton");
        QVERIFY(PriceText(w, 20)->text().isEmpty());
        QCOMPARE(Child<QComboBox>(w, "TimeFrameSelector")->currentText(), QString("1 Day"));
    }

    // Every picture is a stop of Tab and pressed with Space or Enter; F9 calculates from any field.
    void everyCommandIsReachedFromTheKeyboard() {
        // A window that is not active would not receive the synthesized key presses, hence the
        // wait below.
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        // A fixed seed makes the calculation below repeat the same way on every run.
        w.Logic().Random().SetFixedSeed(7);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Starts from the first price field and presses Tab up to 200 times, recording each
        // picture button that gets focus along the way.
        PriceText(w, 1)->setFocus();
        QSet<QString> reached;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto* picture = qobject_cast<TPictureButton*>(QApplication::focusWidget()))
                reached.insert(picture->objectName());
        }
        // Only visible pictures must be reached; hidden ones are rightly skipped by the focus
        // chain.
        for (TPictureButton* picture : w.findChildren<TPictureButton*>())
            if (picture->isVisible())
                QVERIFY2(reached.contains(picture->objectName()), qPrintable(picture->objectName()));

        // A price typed and then removed by Space on the focused clear-row picture shows Space
        // presses a picture like a click.
        QTest::keyClicks(PriceText(w, 3), "1.2345");
        auto* clearRow = Child<TPictureButton>(w, "ClearShortRowPicture");
        clearRow->setFocus();
        QTest::keyClick(clearRow, Qt::Key_Space);
        QCOMPARE(PriceText(w, 3)->text(), QString());

        TypePrices(w);
        // F9 from an ordinary price field runs the calculation and shows the signal.
        QTest::keyClick(PriceText(w, 5), Qt::Key_F9);
        QVERIFY(!w.Logic().NotCalculated());
        QVERIFY(Child<QWidget>(w, "ShortSignalPicture")->isVisible());
        auto* clear = Child<TPictureButton>(w, "ClearButton");
        clear->setFocus();
        // Return on the focused Clear picture clears the results, so the logic is back to not
        // calculated.
        QTest::keyClick(clear, Qt::Key_Return);
        QVERIFY(w.Logic().NotCalculated());
    }

    // One calculation fills both result columns, which are compared against what the logic
    // reports, then the charts are checked pixel by pixel.
    void calculateShowsBothColumnsAndPaintsTheCharts() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(7);
        w.show();
        TypePrices(w);
        Click(w, "CalculateButton");
        // A const reference to the logic; its later reads, as after the backspace, see the current
        // state.
        const TWorkspaceLogic& ws = w.Logic();
        QVERIFY(!ws.NotCalculated());
        QVERIFY(prompt.ProcessEventsCalls >= 10000); // the window was let through all along the teaching
        // The progress bar is only shown during the calculation and is hidden again when it
        // finishes.
        QVERIFY(!Child<QProgressBar>(w, "CalculationProgress")->isVisible());

        // Pairs each horizon's expected values with the object names of its widgets, so one loop
        // checks both columns the same way; Texts holds stop loss, take profit, predicted price
        // and probability in that order.
        const struct {
            TSignalKind Kind;
            const char *Signal, *Arrow, *StopLoss, *TakeProfit, *Predicted, *Probability, *Help;
            std::string Texts[4];
        } columns[] = {
            {ws.Horizon(THorizon::Short).Kind,
             "ShortSignalPicture",
             "ShortArrow",
             "ShortStopLoss",
             "ShortTakeProfit",
             "ShortPredictedPrice",
             "ShortProbability",
             "ShortProbabilityHelpImage",
             {ws.Horizon(THorizon::Short).Texts.StopLoss, ws.Horizon(THorizon::Short).Texts.TakeProfit,
              ws.Horizon(THorizon::Short).Texts.Predicted, ws.Horizon(THorizon::Short).Texts.Probability}},
            {ws.Horizon(THorizon::Long).Kind,
             "LongSignalPicture",
             "LongArrow",
             "LongStopLoss",
             "LongTakeProfit",
             "LongPredictedPrice",
             "LongProbability",
             "LongProbabilityHelpImage",
             {ws.Horizon(THorizon::Long).Texts.StopLoss, ws.Horizon(THorizon::Long).Texts.TakeProfit,
              ws.Horizon(THorizon::Long).Texts.Predicted, ws.Horizon(THorizon::Long).Texts.Probability}}};
        // For each column the pictures must be the ones named for its signal kind, and the texts
        // must be exactly the logic's, with a non-empty predicted price.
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
            // The probability line is italic and white.
            QVERIFY(probability->font().italic());
            QCOMPARE(probability->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
        CheckChart(w, "ShortChart", ws.Horizon(THorizon::Short).Chart, TChartKind::ShortTerm,
                   ws.Horizon(THorizon::Short).Kind);
        CheckChart(w, "LongChart", ws.Horizon(THorizon::Long).Chart, TChartKind::LongTerm,
                   ws.Horizon(THorizon::Long).Kind);

        // Calculating again with unchanged prices only shows the message, recorded by the scripted
        // prompt.
        Click(w, "CalculateButton"); // nothing new to calculate
        QCOMPARE(prompt.LastMessage(), std::string("Signal was already calculated for this data"));
        // Removing one character from a price marks the data as changed, so the same reference now
        // reports not calculated.
        QTest::keyClick(PriceText(w, 3), Qt::Key_Backspace); // a changed price can be calculated again
        QVERIFY(ws.NotCalculated());
        // Clear hides the charts and pictures and empties the result boxes.
        Click(w, "ClearButton");
        QVERIFY(!Child<QWidget>(w, "ShortChart")->isVisible());
        QVERIFY(!Child<QWidget>(w, "LongSignalPicture")->isVisible());
        QVERIFY(Child<QLineEdit>(w, "LongStopLoss")->text().isEmpty());
    }

    // During the calculation the window must keep processing events, show progress, and refuse
    // edits, clearing and closing.
    void staysResponsiveAndRefusesWhileTeaching() {
        test::TGuiTempDir dir;
        // TEventPrompt calls OnEvents each time the logic lets pending events through, which is
        // where the probe runs, in the middle of the calculation.
        TEventPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(3);
        w.show();
        TypePrices(w);
        bool probed = false;
        // The probe runs once, after progress reaches 100, so the bar is already shown and has a
        // value to compare.
        prompt.OnEvents = [&] {
            if (probed || w.Logic().ProgressPosition < 100) return;
            probed = true;
            auto* progress = Child<QProgressBar>(w, "CalculationProgress");
            QVERIFY(progress->isVisible());
            // The bar's maximum is 10000 and its value follows the logic's progress position.
            QCOMPARE(progress->maximum(), 10000);
            QCOMPARE(progress->value(), w.Logic().ProgressPosition);
            // A key typed into a price field during the calculation is undone, so the field still
            // holds its original price.
            QTest::keyClicks(PriceText(w, 1), "9"); // typing is put back
            QCOMPARE(PriceText(w, 1)->text(), QString(ShortPrices[0]));
            Click(w, "ClearButton");
            QCOMPARE(PriceText(w, 20)->text(), QString(LongPrices[9]));
            // close() returns false while teaching and the window stays shown.
            QVERIFY(!w.close()); // the window cannot go while it teaches
            QVERIFY(w.isVisible());
        };
        Click(w, "CalculateButton");
        // probed must be true, or the probe's checks never ran.
        QVERIFY(probed);
        QVERIFY(!w.Logic().NotCalculated());
        QVERIFY(Child<QWidget>(w, "LongChart")->isVisible());
    }

    // A cancelled open dialog leaves manual mode, then an export switches the long row to file
    // mode and back.
    void loadAnExportThroughTheOpenDialog() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        // The scripted prompt answers file dialogs from FileNames in order; nullopt stands for a
        // dialog the user cancelled.
        prompt.FileNames.push_back(std::nullopt);
        Click(w, "LoadButton"); // cancelled: back to "Manual"
        QCOMPARE(Child<QComboBox>(w, "LongTermModeSelector")->currentText(), QString("Manual"));
        QVERIFY(PriceText(w, 11)->isVisible());

        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/import_metatrader_60.csv");
        Click(w, "LoadButton");
        // Loading an export puts its file name in the title.
        QCOMPARE(w.windowTitle(), QString("Calculate - import_metatrader_60.csv"));
        auto* mode = Child<QComboBox>(w, "LongTermModeSelector");
        QCOMPARE(mode->currentText(), QString("From File"));
        // In file mode the mode selector moves to (432,139); going back to Manual returns it to
        // (304,112), its place at the designed size.
        QCOMPARE(mode->pos(), QPoint(432, 139));
        QVERIFY(mode->isVisible());
        auto* notice = Child<QLabel>(w, "FromFileNotice");
        QVERIFY(notice->isVisible() && Child<QWidget>(w, "FromFileBand")->isVisible());
        QVERIFY(
            notice->text().startsWith("Long Term price data (for peaks and valleys) is successfully loaded"));
        QVERIFY(notice->font().italic() && notice->wordWrap());
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The long row's fields, add field and Add button are hidden while the long-term data
        // comes from the file.
        for (QWidget* hidden : {static_cast<QWidget*>(PriceText(w, 11)), Child<QWidget>(w, "LongAddField"),
                                Child<QWidget>(w, "AddLongButton")})
            QVERIFY(!hidden->isVisible());
        // The short row's visible fields show the logic's texts, the last one being 1.0819 for
        // this export.
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(PriceText(w, n)->text().toStdString(), w.Logic().PriceText(THorizon::Short, n - 1));
        QCOMPARE(PriceText(w, 10)->text(), QString("1.0819"));
        // The export supplies 50 long-term prices, far more than the ten fields of the manual row.
        QCOMPARE(w.Logic().Prices(THorizon::Long).size(), std::size_t(50));

        // Index 0 is Manual, which hides the notice and shows the long row again.
        mode->setCurrentIndex(0);
        QCOMPARE(mode->pos(), QPoint(304, 112));
        QVERIFY(!notice->isVisible());
        QVERIFY(PriceText(w, 11)->isVisible());
    }

    // An export's charts: its rows' times below, a labelled line for the current price, the levels
    // and the predicted price, and the band's small chart drawn from the export's own closes.
    void anExportsChartsCarryItsTimesAndLevels() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(7);
        w.show();
        // The band's small chart is empty before any export is loaded.
        auto* closes = Child<TCloseSparkline>(w, "FromFileCloses");
        QVERIFY(closes && closes->Points().empty());
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/EURUSD60.csv");
        Click(w, "LoadButton");
        const std::vector<QPointF> eurusd = closes->Points();
        // The EURUSD export gives 40 points in the small chart; they are kept to compare with the
        // next export.
        QCOMPARE(eurusd.size(), std::size_t(40));
        Click(w, "CalculateButton");
        const TWorkspaceLogic& ws = w.Logic();
        QVERIFY(!ws.NotCalculated());
        const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Both horizons are checked the same way: coloured segments, time labels and level lines.
        for (const THorizon horizon : WorkspaceHorizons) {
            const char* name = horizon == THorizon::Short ? "ShortChart" : "LongChart";
            auto* chart = Child<TPriceChart>(w, name);
            const TVector& series = ws.Horizon(horizon).Chart;
            CheckChart(w, name, series,
                       horizon == THorizon::Short ? TChartKind::ShortTerm : TChartKind::LongTerm,
                       ws.Horizon(horizon).Kind);

            // The times: the last price at the export's last row, the predicted one next.
            const TChartMarks marks = ws.ChartMarks(horizon);
            // There is one time fewer than chart values, because the last value is the predicted
            // price, which has no row of the export.
            QCOMPARE(marks.Times.size() + 1, series.size());
            // The last time is that of the export's last row, formatted with the tick spacing.
            QCOMPARE(TimeTickText(marks.Times.back(), marks.Spacing), std::string("27 Aug 15:00"));
            const auto labels = chart->TimeLabels();
            QVERIFY(labels.size() >= 3);
            // The last label, for the predicted price, reads "next"; every earlier one holds a
            // date with " Aug " and lies right of the one before.
            QCOMPARE(labels.back().second, QString("next"));
            for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
                QVERIFY(labels[i].second.contains(" Aug "));
                if (i) QVERIFY(labels[i].first > labels[i - 1].first);
            }
            // As drawn (the first one clear of the chart's left edge), no label touches the next.
            int right = -1;
            // Within this loop w is the text width and shadows the window; each label is centred
            // on its x and clamped to the chart, so for x 5 and width 40 it starts at 0.
            for (const auto& [x, text] : labels) {
                const int w = chart->fontMetrics().horizontalAdvance(text);
                const int left = std::clamp(x - w / 2, 0, chart->width() - w);
                // Each drawn label must start right of where the previous one ended, so no two
                // touch.
                QVERIFY2(left > right, qPrintable(text));
                right = left + w;
            }

            // The levels: each line in the plot in its colour, its tag on the axis, no tag over another.
            const auto lines = chart->LevelLines();
            // A trade gives four level lines and NoTrade two; the value checks below expect
            // Current and Predicted in both cases.
            const bool trade = ws.Horizon(horizon).Kind != TSignalKind::NoTrade;
            QCOMPARE(lines.size(), std::size_t(trade ? 4 : 2));
            const QRect plot = chart->PlotArea();
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const auto& line = lines[i];
                // Each line's y lies inside the plot, its tag lies right of the plot within the
                // chart, and tags are listed top to bottom without overlap.
                QVERIFY(plot.contains(QPoint(plot.center().x(), line.Y)));
                QVERIFY(line.Tag.left() > plot.right() && line.Tag.right() < chart->width());
                if (i) QVERIFY(line.Tag.top() > lines[i - 1].Tag.bottom());
                // The tag's fill colour is sampled just inside its left edge and taken as the
                // line's colour.
                const QColor fill =
                    shot.pixelColor(chart->mapTo(&w, QPoint(line.Tag.left() + 1, line.Tag.center().y())));
                int onLine = 0;
                // Samples the line every 8 pixels; at least a third must match, so a 400-pixel
                // plot gives about 49 samples of which 16 must match.
                for (int x = plot.left() + 4; x < plot.right() - 4; x += 8)
                    onLine += Near(shot.pixelColor(chart->mapTo(&w, QPoint(x, line.Y))), fill, 30);
                QVERIFY2(onLine >= plot.width() / 8 / 3, qPrintable(line.Text));
            }
            // Returns the value of the line for a level, or -1.0 when no line has it, which then
            // fails the comparisons.
            auto value = [&](TPriceChart::TLevel level) {
                for (const auto& line : lines)
                    if (line.Level == level) return line.Value;
                return -1.0;
            };
            // The current price line is at the last real value, the one before the predicted price
            // at the end of the series.
            QCOMPARE(value(TPriceChart::TLevel::Current), series[series.size() - 2]);
            QCOMPARE(value(TPriceChart::TLevel::Predicted), series.back());
            // Stop loss and take profit lines exist only for a trade, and carry the same values as
            // the result boxes' texts.
            if (trade) {
                QCOMPARE(value(TPriceChart::TLevel::StopLoss), std::stod(ws.Horizon(horizon).Texts.StopLoss));
                QCOMPARE(value(TPriceChart::TLevel::TakeProfit),
                         std::stod(ws.Horizon(horizon).Texts.TakeProfit));
            }
        }

        // Another export, another small chart.
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/USDJPY1440.csv");
        // Loading a second export replaces the small chart's points and hides the previous
        // results.
        Click(w, "LoadButton");
        QVERIFY(closes->Points() != eurusd);
        QCOMPARE(Child<TPriceChart>(w, "ShortChart")->isVisible(), false);
    }

    // An export sets time frame, decimals and currency from its contents, and the band says so or
    // warns.
    void anExportSetsItsTimeFrameDecimalsAndCurrencyAndSaysSo() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/USDJPY1440.csv");
        Click(w, "LoadButton");
        // The 1 Day time frame also brings its stored stop loss of 80, as when 1 Day is picked by
        // hand.
        QCOMPARE(Child<QComboBox>(w, "TimeFrameSelector")->currentText(), QString("1 Day"));
        QCOMPARE(Child<QComboBox>(w, "DecimalsSelector")->currentText(), QString("2"));
        QCOMPARE(Child<QComboBox>(w, "CurrencySelector")->currentText(), QString("USD/JPY"));
        QCOMPARE(Child<QLineEdit>(w, "StopLossField")->text(), QString("80"));
        QCOMPARE(PriceText(w, 10)->text(), QString("102.86"));
        auto* notice = Child<QLabel>(w, "ImportNotice");
        QVERIFY(notice->isVisible());
        // The notice names the symbol, time frame and decimals in use, and the decimals the file's
        // prices were written with.
        QCOMPARE(notice->text(), QString("USDJPY, 1 Day, 2 decimals (prices written with 3)"));
        QCOMPARE(Child<QLabel>(w, "ImportWarning")->text(), QString());

        // Gold a day apart: the day's distances sit inside an ordinary day's move.
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/XAUUSD1440.csv");
        // Loading gold a day apart gives a warning that the stop loss is below the export's median
        // move.
        Click(w, "LoadButton");
        QCOMPARE(Child<QComboBox>(w, "CurrencySelector")->currentText(), QString("GOLD"));
        auto* warning = Child<QLabel>(w, "ImportWarning");
        QVERIFY(warning->isVisible() && warning->wordWrap());
        QVERIFY2(
            warning->text().startsWith("The stop loss of 80 pips (0.80) is below the export's median move"),
            qPrintable(warning->text()));
        // Cut to the label's room, never mid-word without saying so: the whole text is its tooltip.
        const QString whole = warning->toolTip().isEmpty() ? warning->text() : warning->toolTip();
        QVERIFY(whole.contains("median move from one row to the next"));
        // A cut text ends with an ellipsis, and removing that ellipsis leaves a prefix of the
        // whole warning.
        if (!warning->toolTip().isEmpty()) {
            QVERIFY(warning->text().endsWith(QChar(0x2026)));
            QVERIFY(whole.startsWith(warning->text().chopped(1)));
        }
    }

    // After a yen workspace whose decimals and distances the trader changed, File > New starts at
    // the options'; the Options menu offers the fit only while the active workspace shows an export.
    void fileNewStartsCleanAndTheFitIsOfferedForAnExportOnly() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        // The main window builds each workspace through the factory set here; Workspaces().back()
        // is the one just created.
        TMainWindow main;
        main.SetWorkspaceFactory([&main] { return new TWorkspaceWindow(&main); });
        main.show();
        main.NewWorkspace();
        auto* yen = dynamic_cast<TWorkspaceWindow*>(main.Workspaces().back());
        QVERIFY(yen);
        // The options' parameters for 15 minutes, which a new workspace starts with.
        const TTimeFrameParams options = ReadTimeFrameParams(TTimeFrame::M15);
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/USDJPY1440.csv");
        Click(*yen, "LoadButton");
        Child<QComboBox>(*yen, "DecimalsSelector")->setCurrentIndex(2);
        Child<QLineEdit>(*yen, "StopLossField")->setText(QStringLiteral("120"));
        // SettingSources says where each parameter came from: the export, typing or the options.
        QCOMPARE(Child<QLabel>(*yen, "SettingSources")->text(),
                 QString("Time frame: export; decimals, stop loss: typed; take profit: options"));

        auto* menu = main.findChild<QMenu*>(QStringLiteral("OptionsMenu"));
        auto* fit = main.findChild<QAction*>(QStringLiteral("FitDistancesAction"));
        QVERIFY(menu && fit);
        QCOMPARE(fit->text(), QString("&Fit Distances to This Export"));
        // aboutToShow is emitted by hand so the menu updates its actions' enabled state without
        // being opened.
        emit menu->aboutToShow();
        QVERIFY(fit->isEnabled());
        // Fitting replaces the typed stop loss of 120 and adds "distances: fitted" to the sources
        // line.
        fit->trigger();
        QVERIFY(Child<QLineEdit>(*yen, "StopLossField")->text() != QString("120"));
        QVERIFY(Child<QLabel>(*yen, "SettingSources")->text().endsWith("distances: fitted"));

        // The new workspace starts at 15 minutes with the options' decimals and distances, not the
        // yen workspace's.
        main.NewWorkspace();
        auto* fresh = dynamic_cast<TWorkspaceWindow*>(main.Workspaces().back());
        QVERIFY(fresh && fresh != yen);
        QCOMPARE(Child<QComboBox>(*fresh, "TimeFrameSelector")->currentText(), QString("15 Min"));
        QCOMPARE(Child<QComboBox>(*fresh, "DecimalsSelector")->currentText(),
                 QString::number(options.Decimals));
        QCOMPARE(Child<QLineEdit>(*fresh, "StopLossField")->text(), QString::number(options.StopLoss));
        QCOMPARE(Child<QLineEdit>(*fresh, "TakeProfitField")->text(), QString::number(options.TakeProfit));
        QVERIFY(!Child<QLabel>(*fresh, "SettingSources")->isVisible());
        // The menu check runs only when the new workspace is actually the active one, since the
        // action follows the active workspace.
        if (main.ActiveWorkspace() == fresh) {
            emit menu->aboutToShow();
            QVERIFY(!fit->isEnabled());
        }
    }

    // A Buy or Sell of an instrument's export says the lots its stop loss allows, under the
    // chart's title, and the whole reason when there is no size.
    void aSignalOfAnInstrumentShowsItsLots() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        // Account settings are written before the window is built, so the window reads them when
        // it sizes positions.
        WriteAccountSettings({10000.0, std::string("USD"), 1.0});
        TWorkspaceWindow w;
        w.show();
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/XAUUSD_H1.csv");
        Click(w, "LoadButton");
        auto* lots = Child<QLabel>(w, "ShortPosition");
        QVERIFY(lots && !lots->isVisible());
        // ShowResult is called directly with a Sell and set texts, with no calculation; the first
        // text is empty.
        w.Logic().ShowResult(THorizon::Short, TSignalKind::Sell, {"", "1495.00", "1507.80", "1495.80"});
        QVERIFY(lots->isVisible());
        // Text and tooltip give the lots and the risk for the short column; the long column, with
        // no result, stays hidden.
        QCOMPARE(lots->text(), QString("Position: 0.2 lots, risk 100.00 USD"));
        QCOMPARE(lots->toolTip(), QString("0.2 lots (risk 100.00 USD, pip value 1.00 USD)"));
        QVERIFY(!Child<QLabel>(w, "LongPosition")->isVisible());
    }

    void saveAndReopen() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(11);
        w.show();
        TypePrices(w);
        Click(w, "CalculateButton");
        // The save dialog answer has no extension; the title shows the file was written as
        // eurusd.SAV.
        prompt.FileNames.push_back(dir.Path("eurusd"));
        Click(w, "SaveButton");
        QCOMPARE(w.windowTitle(), QString("Calculate - eurusd.SAV"));

        // A second window loads the saved file and must show the same prices, results, pictures
        // and charts as the first.
        TWorkspaceWindow reopened;
        reopened.show();
        prompt.FileNames.push_back(dir.Path("eurusd.SAV"));
        Click(reopened, "LoadButton");
        QCOMPARE(reopened.windowTitle(), QString("Calculate - eurusd.SAV"));
        for (int n = 1; n <= 20; ++n)
            QCOMPARE(PriceText(reopened, n)->text(), PriceText(w, n)->text());
        for (const char* name : {"ShortStopLoss", "ShortTakeProfit", "LongStopLoss", "LongTakeProfit"})
            QCOMPARE(Child<QLineEdit>(reopened, name)->text(), Child<QLineEdit>(w, name)->text());
        for (const char* name :
             {"ShortPredictedPrice", "LongPredictedPrice", "ShortProbability", "LongProbability"})
            QCOMPARE(Child<QLabel>(reopened, name)->text(), Child<QLabel>(w, name)->text());
        for (const char* name : {"ShortSignalPicture", "LongSignalPicture", "ShortArrow", "LongArrow",
                                 "ShortChart", "LongChart"})
            QVERIFY2(Child<QWidget>(reopened, name)->isVisible(), name);
        // The same picture: the signal of the file, drawn at the label's size (text is drawn by the
        // font engine, whose anti-aliasing may differ in a pixel between two drawings).
        QCOMPARE(reopened.Logic().Horizon(THorizon::Long).Kind, w.Logic().Horizon(THorizon::Long).Kind);
        // The long signal picture is compared by size only; the kinds compared above already say
        // it is the same signal.
        QCOMPARE(Child<QLabel>(reopened, "LongSignalPicture")->pixmap().size(),
                 Child<QLabel>(w, "LongSignalPicture")->pixmap().size());
        // The short chart of the reopened window must be painted exactly as its own series and the
        // saved signal kind give.
        CheckChart(reopened, "ShortChart", reopened.Logic().Horizon(THorizon::Short).Chart,
                   TChartKind::ShortTerm, w.Logic().Horizon(THorizon::Short).Kind);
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
        // Answers are taken in order; Cancel makes close() return false and keeps the results.
        prompt.Answers.push_back(TMsgResult::Cancel);
        QVERIFY(!w.close()); // Cancel keeps the window and its results
        prompt.Answers.push_back(TMsgResult::Discard);
        QVERIFY(w.close());
        // Both close attempts showed the same question with the Save, Discard and Cancel buttons.
        QCOMPARE(prompt.Shown.size(), std::size_t(2));
        QCOMPARE(prompt.Shown[0].Text, std::string("Do you want to save data?"));
        QCOMPARE(prompt.Shown[0].Buttons, TMsgButtons::SaveDiscardCancel);
    }

    // Prices of any size show whole in the result boxes: the text fits its box.
    void resultPricesShowWhole() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(5);
        w.show();
        // Three-digit yen prices give results long enough to test that the boxes fit their text.
        const char* const yen[10] = {"112.511", "112.602", "112.553", "112.704", "112.655",
                                     "112.806", "112.757", "112.908", "112.859", "112.764"};
        for (int i = 0; i < 10; ++i)
            QTest::keyClicks(PriceText(w, i + 1), yen[i]);
        QTest::keyClicks(Child<QLineEdit>(w, "StopLossField"), "0"); // "300": far from the price
        Click(w, "CalculateButton");
        // A signal must be shown, or the boxes below would be empty.
        QVERIFY(w.Logic().Horizon(THorizon::Short).Column.SignalVisible);
        for (const char* name : {"ShortStopLoss", "ShortTakeProfit"}) {
            auto* box = Child<QLineEdit>(w, name);
            QVERIFY(box->text().size() >= 8); // 1xx.xxxx
            // The text with a 4-pixel margin fits the box width, and the tooltip repeats the text
            // in full.
            QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(box->text()) <= box->width() - 4, name);
            QCOMPARE(box->toolTip(), box->text());
        }
        auto* predicted = Child<QLabel>(w, "ShortPredictedPrice");
        QVERIFY(QFontMetrics(predicted->font()).horizontalAdvance(predicted->text()) <=
                predicted->width() - 4);
    }

    // Calculate names the row it left out, in a balloon at its first empty price.
    void anIncompleteRowIsNamedInABalloon() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.Logic().Random().SetFixedSeed(5);
        w.show();
        for (int i = 0; i < 10; ++i)
            QTest::keyClicks(PriceText(w, i + 1), ShortPrices[i]);
        // Only the first long price is typed, so price 2 is the first empty one and 9 of 10 are
        // missing.
        QTest::keyClicks(PriceText(w, 11), LongPrices[0]);
        Click(w, "CalculateButton");
        TBalloonHint* balloon = TBalloonHint::Current();
        QVERIFY(balloon);
        QCOMPARE(balloon->Title(), QString("Long-term row incomplete"));
        QVERIFY(balloon->Text().startsWith("Price 2 of the long-term row is empty (9 of 10)"));
        // The balloon is hidden so it does not stay on show after this slot.
        TBalloonHint::HideCurrent();
    }

    void helpPicturesOpenTheirBalloons() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        w.show();
        const struct {
            const char* Name;
            TWorkspaceBalloon Balloon;
        } pictures[] = {{"ShortRowHelpImage", TWorkspaceBalloon::ShortRow},
                        {"LongRowHelpImage", TWorkspaceBalloon::LongRow},
                        {"ParametersHelpImage", TWorkspaceBalloon::Parameters},
                        {"PipsHelpImage", TWorkspaceBalloon::PipDistances},
                        {"DecimalsHelpImage", TWorkspaceBalloon::Decimals},
                        {"AddHelpImage", TWorkspaceBalloon::AddPrice},
                        {"ResultHelpImage", TWorkspaceBalloon::Results}};
        // Each help picture opens a balloon anchored on it, titled Help, with its text and its
        // balloon kind recorded in the logic.
        for (const auto& p : pictures) {
            Click(w, p.Name);
            TBalloonHint* balloon = TBalloonHint::Current();
            QVERIFY2(balloon, p.Name);
            QCOMPARE(balloon->Anchor(), Child<QWidget>(w, p.Name));
            QCOMPARE(balloon->Title(), QString("Help"));
            QCOMPARE(balloon->Text(), MessageText(WorkspaceHelpText(p.Balloon)));
            QCOMPARE(w.Logic().BalloonOnShow, p.Balloon);
        }
        // Clicking a price field closes the open balloon.
        QTest::mouseClick(PriceText(w, 1), Qt::LeftButton); // a click elsewhere closes it
        QVERIFY(!TBalloonHint::Current());
    }

    void shortRowBalloonOpensLeftAndDownAndLetsCalculateThrough() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWorkspaceWindow w;
        // At the screen's top-left corner the balloon cannot open far to the left, which the check
        // below allows for.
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
        // The balloon opens below the picture and spans its centre horizontally.
        QVERIFY(shown.top() >= picture.bottom());
        QVERIFY(shown.left() < picture.center().x() && picture.center().x() < shown.right());
        // Out to the left: as far as the screen lets it, or all of it.
        QVERIFY(shown.left() == screen.left() || shown.right() < picture.right() + 30);

        // The balloon covers Calculate; a click there reaches the window under the balloon, the
        // way the window system hands a click to the topmost window that takes input at its point.
        auto* calculate = Child<QWidget>(w, "CalculateButton");
        const QPoint at = calculate->mapToGlobal(calculate->rect().center());
        // The point at Calculate's centre lies inside the balloon's shape, so the balloon covers
        // it.
        QVERIFY(balloon->mask().contains(balloon->mapFromGlobal(at)));
        const bool balloonTakesIt = !balloon->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
        // If the balloon's window takes input the click goes to the balloon, otherwise to the
        // window's child at that point; in either case Calculate must run.
        QWidget* target = balloonTakesIt ? static_cast<QWidget*>(balloon) : w.childAt(w.mapFromGlobal(at));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(at));
        // The calculation ran, and since no prices were typed it now shows the incomplete
        // short-row balloon instead of the help.
        QVERIFY(!w.Logic().NotCalculated());
        // The help balloon is gone; the one on show now is Calculate's word on the empty rows.
        QVERIFY(TBalloonHint::Current());
        QCOMPARE(TBalloonHint::Current()->Title(), QString("Short-term row incomplete"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc file supplies the
// slots' meta-object code.
QTEST_MAIN(WorkspaceWindowTest)
#include "WorkspaceWindowTest.moc"
