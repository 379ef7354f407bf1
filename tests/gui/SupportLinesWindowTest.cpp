/*
 * Tests the support and resistance window on its own, over a fake workspace of fifty long term
 * prices that a guard makes the active workspace. Builds go through the Build picture, with a
 * modal handler filling the period dialog's spin boxes and pressing Ok or Cancel. The chart is
 * then read back through the window's Qt series and axes and compared with the logic's own series
 * and ranges. The zoom, move and whole chart pictures and mouse drags on the chart view are
 * checked against those ranges, with QTRY waiting where the chart eases to its target.
 */
#include "GuiTestSupport.h"

#include "../forms/FakeWorkspace.h"
#include "base/ScriptedPrompt.h"
#include "gui/BalloonHint.h"
#include "gui/LinesChartView.h"
#include "gui/PictureButton.h"
#include "gui/QtUserPrompt.h"
#include "gui/SetLinesPeriodWindow.h"
#include "gui/SupportLinesWindow.h"
#include "gui/WindowPlaces.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// The support and resistance window with its period dialog, over a workspace of fifty prices.
struct TLinesFixture {
    // Members are built in order: prompt, fake workspace, then the guard that makes it active, so
    // the window built after sees it; destruction runs the other way.
    TScriptedPrompt Prompt;
    test::TFakeWorkspace Workspace;
    test::TActiveWorkspaceGuard Active{&Workspace};
    TSupportLinesWindow Window;
    // The period window is a child of Window, so it is deleted with Window. It shows the period
    // dialog logic that the lines logic owns.
    TSetLinesPeriodWindow* Period = new TSetLinesPeriodWindow(Window.Logic().PeriodDialog(), &Window);

    TLinesFixture() {
        // Fifty prices rising by 0.0001 each, with every third index raised by 0.0004: index 0 is
        // 1.0804, index 1 is 1.0801 and index 3 is 1.0807.
        for (int i = 0; i < 50; ++i)
            Workspace.LongPrices.push_back(1.08 + 0.0001 * i + (i % 3 == 0 ? 0.0004 : 0.0));
        // Series 0 is the price series, filled from the workspace's prices before the window is
        // shown.
        Window.Logic().Series(0).Assign(Workspace.LongPrices);
        Window.show();
    }

    // A missing picture fails the test with its name, and QVERIFY2 returns from this helper only.
    void Click(const char* picture) {
        auto* button = Window.findChild<TPictureButton*>(QString::fromLatin1(picture));
        QVERIFY2(button, picture);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Build, answering the period dialog with these values and Ok (or Cancel).
    void Build(int start, int end, bool ok = true) {
        // The handler is registered before the click. A modal without both spin boxes is closed
        // unanswered so it cannot hold the test.
        test::WhenModal([=](QWidget* modal) {
            auto* start_ = modal->findChild<QSpinBox*>("StartSpinBox");
            auto* end_ = modal->findChild<QSpinBox*>("EndSpinBox");
            if (!start_ || !end_) return modal->close(), void();
            start_->setValue(start);
            end_->setValue(end);
            QTest::mouseClick(modal->findChild<QPushButton*>(ok ? "OkButton" : "CancelButton"),
                              Qt::LeftButton);
        });
        Click("BuildImage");
    }

    // The points the chart draws for a series, as opposed to the logic's own points.
    QList<QPointF> Shown(int series) const { return Window.Series(series)->points(); }

    // The bottom axis range first, then the price axis range, as the chart shows them now.
    std::pair<TAxisRange, TAxisRange> OnShow() const {
        return {{Window.PositionAxis()->min(), Window.PositionAxis()->max()},
                {Window.PriceAxis()->min(), Window.PriceAxis()->max()}};
    }
};

} // namespace

class SupportLinesWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Closed, it keeps its place; opened again, it goes back there (fitted to the screen as any
    // kept place is) instead of to the middle of the screen.
    void keepsItsPlaceWhenClosedAndOpensThere() {
        test::TGuiTempDir dir;
        QPoint centred;
        {
            // The first fixture lives in this block, so it has ended before windows.ini is read.
            TLinesFixture f;
            centred = f.Window.pos();
            f.Window.move(centred + QPoint(-40, 30));
            f.Window.reject(); // Close and Esc
        }
        // The kept place goes under a [SupportLines] section of windows.ini.
        QVERIFY(dir.Read("windows.ini").contains("[SupportLines]"));
        // A probe of the window's size is restored from the same section, giving the fitted place
        // to compare with.
        QWidget probe;
        probe.setFixedSize(870, 593);
        QVERIFY(TWindowPlaces::Restore(probe, "SupportLines"));
        TLinesFixture again;
        QVERIFY((again.Window.pos() - probe.pos()).manhattanLength() <= 8); // a frame's width apart at most
        // The window is not back in the centre.
        QVERIFY(again.Window.pos() != centred);
    }

    void windowStripAndSeries() {
        TLinesFixture f;
        // The window is 870 by 593, modal and kept on top.
        QCOMPARE(f.Window.size(), QSize(870, 593));
        QVERIFY(f.Window.isModal());
        QVERIFY(f.Window.windowFlags() & Qt::WindowStaysOnTopHint);
        QStringList tips;
        int lastLeft = -1;
        // Pictures lists the strip's buttons in order. Each must exist and be visible, and all but
        // Help run left to right less than 46 pixels from the top.
        for (const TToolPicture& picture : TSupportLinesLogic::Pictures) {
            auto* button = f.Window.findChild<TPictureButton*>(QString::fromLatin1(picture.Name));
            QVERIFY2(button && button->isVisible(), picture.Name);
            tips << button->toolTip();
            if (QString(picture.Name) != "HelpImage") {
                QVERIFY(button->x() > lastLeft); // the strip runs left to right
                QVERIFY(button->y() < 46);
                lastLeft = button->x();
            }
        }
        QCOMPARE(tips, QStringList({"Build lines", "Zoom In", "Zoom Out", "Whole chart (1:1)",
                                    "Show higher prices", "Show lower prices", "Show older prices",
                                    "Show newer prices", "Close", "Help"}));

        // Index 0 is the price, 1 the trend, 2 the support and 3 the resistance; each has its
        // title, its colour and a pen 3 pixels wide.
        const struct {
            const char* Title;
            QColor Colour;
        } series[] = {{"Price", Qt::blue},
                      {"Trend Line", QColor(0, 128, 0)},
                      {"Support Level", Qt::red},
                      {"Resistance Level", QColor(128, 0, 255)}};
        for (int i = 0; i < 4; ++i) {
            QLineSeries* s = f.Window.Series(i);
            QCOMPARE(s->name(), QString(series[i].Title));
            QCOMPARE(s->pen().color(), series[i].Colour);
            QCOMPARE(s->pen().width(), 3);
        }
        QVERIFY(f.Window.Chart()->legend()->isVisible());
        QCOMPARE(f.Shown(0).size(), 50);
        // Positions are indices: point 7 is at x 7 with the eighth price, 1.0807.
        QCOMPARE(f.Shown(0)[7], QPointF(7, f.Workspace.LongPrices[7]));
    }

    void buildThroughThePeriodDialog() {
        TLinesFixture f;
        // The period dialog is 257 by 139 with its own title.
        QCOMPARE(f.Period->size(), QSize(257, 139));
        QCOMPARE(f.Period->windowTitle(), QString("Set Calculation Period"));
        // Ok with 10 and 40 stores the period and draws each line between x 10 and x 40.
        f.Build(10, 40);
        QCOMPARE(f.Window.Logic().StartPeriod(), 10);
        QCOMPARE(f.Window.Logic().EndPeriod(), 40);
        // Each line's two chart points are exactly the logic's two points.
        for (int i = 1; i <= 3; ++i) {
            const auto& data = f.Window.Logic().Series(i).Points();
            QCOMPARE(f.Shown(i),
                     QList<QPointF>({QPointF(data[0].X, data[0].Y), QPointF(data[1].X, data[1].Y)}));
            QCOMPARE(f.Shown(i)[0].x(), 10.0);
            QCOMPARE(f.Shown(i)[1].x(), 40.0);
        }
        // Resistance starts above the trend, and the trend above the support.
        QVERIFY(f.Shown(3)[0].y() > f.Shown(1)[0].y() && f.Shown(1)[0].y() > f.Shown(2)[0].y());
        // Prices are labelled with four decimals.
        QCOMPARE(f.Window.PriceAxis()->labelFormat(), QString("%.4f"));

        // Cancel keeps the period and builds again; the dialog shows what was typed last.
        f.Build(0, 20, false);
        // Cancel keeps the end period at 40 and the lines as they were, while the spin box keeps
        // the 20 typed.
        QCOMPARE(f.Window.Logic().EndPeriod(), 40);
        QCOMPARE(f.Period->findChild<QSpinBox*>("EndSpinBox")->value(), 20);
        QCOMPARE(f.Shown(1)[1].x(), 40.0);

        // Too short a period: the error box, and the lines stay.
        f.Build(20, 20);
        // A period from 20 to 20 gives a message, and the lines stay at x 10.
        QVERIFY(!f.Prompt.LastMessage().empty());
        QCOMPARE(f.Shown(1)[0].x(), 10.0);

        // With no long data, clicking Build with no handler set gives NoDataText.
        f.Workspace.LongNoData = true;
        f.Click("BuildImage");
        QCOMPARE(f.Prompt.LastMessage(), std::string(TSupportLinesLogic::NoDataText));
    }

    void zoomMoveAndUndo() {
        TLinesFixture f;
        f.Build(0, 49);
        // Width of a range; the zoom checks compare widths and moved ends.
        auto width = [](TAxisRange r) { return r.Maximum - r.Minimum; };
        // The chart shows the logic's ranges, margins and all.
        const auto original = f.OnShow();
        QCOMPARE(original.first, f.Window.Logic().AxisRange(TAxisKind::Bottom));
        QCOMPARE(original.second, f.Window.Logic().AxisRange(TAxisKind::Left));
        // The automatic range has margins, reaching below 0 and above 49.
        QVERIFY(original.first.Minimum < 0 && original.first.Maximum > 49);

        f.Click("ZoomInImage"); // 80 % of what was on show, around the same middle
        QVERIFY(f.Window.Logic().Zoomed());
        // QTRY_COMPARE waits while the chart animates to TargetRanges.
        QTRY_COMPARE(f.OnShow(), f.Window.TargetRanges()); // after the animation
        const auto zoomed = f.OnShow();
        QCOMPARE(zoomed.first, f.Window.Logic().AxisRange(TAxisKind::Bottom));
        // If the bottom range was -2 to 51 (width 53), Zoom In shows 3.3 to 45.7: width 42.4, with
        // each end moved in by 5.3.
        QCOMPARE(width(zoomed.first), 0.8 * width(original.first));
        QCOMPARE(width(zoomed.second), 0.8 * width(original.second));
        QCOMPARE(zoomed.first.Minimum, original.first.Minimum + 0.1 * width(original.first));
        QCOMPARE(zoomed.second.Maximum, original.second.Maximum - 0.1 * width(original.second));

        f.Click("ZoomOutImage"); // gives back exactly what Zoom In took
        // After Zoom Out the bottom axis is no longer automatic, even though its range is back to
        // the original.
        QVERIFY(!f.Window.Logic().AxisAutomatic(TAxisKind::Bottom));
        QTRY_COMPARE(f.OnShow(), f.Window.TargetRanges());
        // The round trip is floating point, so it is checked within 1e-9 for positions and 1e-12
        // for prices.
        QVERIFY(qAbs(f.OnShow().first.Minimum - original.first.Minimum) < 1e-9);
        QVERIFY(qAbs(f.OnShow().first.Maximum - original.first.Maximum) < 1e-9);
        QVERIFY(qAbs(f.OnShow().second.Minimum - original.second.Minimum) < 1e-12);
        QVERIFY(qAbs(f.OnShow().second.Maximum - original.second.Maximum) < 1e-12);

        // Each arrow shows what it names, by a tenth of what is on show.
        const auto before = f.OnShow();
        f.Click("NewerPricesImage");
        // Newer moves right by a tenth of the width; a width of 53 moves by 5.3.
        QCOMPARE(f.OnShow().first.Minimum, before.first.Minimum + width(before.first) / 10);
        f.Click("OlderPricesImage");
        f.Click("OlderPricesImage");
        // Two older steps after one newer end left of where the moves began.
        QVERIFY(f.OnShow().first.Minimum < before.first.Minimum);
        f.Click("HigherPricesImage");
        // Higher moves the price range up by a tenth of its width.
        QCOMPARE(f.OnShow().second.Maximum, before.second.Maximum + width(before.second) / 10);
        f.Click("LowerPricesImage");
        f.Click("LowerPricesImage");
        QVERIFY(f.OnShow().second.Maximum < before.second.Maximum);

        // 1:1 shows the whole chart after moves as after zooms.
        f.Click("ZoomInImage");
        f.Click("NewerPricesImage");
        f.Click("WholeChartImage");
        // Whole chart ends the zoom and brings back the original ranges after zooms and moves
        // alike.
        QVERIFY(!f.Window.Logic().Zoomed());
        QTRY_COMPARE(f.OnShow(), original);
        f.Click("HigherPricesImage");
        f.Click("WholeChartImage");
        QTRY_COMPARE(f.OnShow(), original);
    }

    void theLinesAreLabelledAtTheRightEdge() {
        TLinesFixture f;
        // With no lines there are no labels.
        QVERIFY(f.Window.ShownLineLabels().isEmpty());
        f.Build(10, 40);
        const auto labels = f.Window.ShownLineLabels();
        // Three labels, top to bottom: resistance, trend, support.
        QCOMPARE(labels.size(), 3);
        const QRectF plot = f.Window.Chart()->plotArea();
        const int series[] = {3, 1, 2}; // resistance, trend, support
        for (int i = 0; i < 3; ++i) {
            const TChartSeries& line = f.Window.Logic().Series(series[i]);
            // Each label is its line's last value at four decimals, in the line's colour, placed
            // right of the plot area and inside the chart.
            QCOMPARE(labels[i].Text, QString::number(line.Points().back().Y, 'f', 4));
            QCOMPARE(labels[i].Color, f.Window.Series(series[i])->pen().color());
            QVERIFY(labels[i].Box.left() >= plot.right());
            QVERIFY(labels[i].Box.right() <= f.Window.Chart()->size().width());
            // Beside the line's end, unless pushed aside by a neighbour.
            const double y =
                f.Window.Chart()->mapToPosition(QPointF(40, line.Points().back().Y), f.Window.Series(0)).y();
            // The label's top is at most one label height below the line's end at x 40, mapped to
            // pixels through the price series.
            QVERIFY(labels[i].Box.top() <= y + labels[i].Box.height());
        }
        // The labels do not overlap; each ends before the next begins.
        QVERIFY(labels[0].Box.bottom() <= labels[1].Box.top());
        QVERIFY(labels[1].Box.bottom() <= labels[2].Box.top());

        // A value out of view loses its label; the whole chart brings it back.
        for (int i = 0; i < 12; ++i)
            f.Click("HigherPricesImage");
        // Twelve steps up take every line's end out of view.
        QVERIFY(f.Window.ShownLineLabels().isEmpty());
        f.Click("WholeChartImage");
        QTRY_COMPARE(f.Window.ShownLineLabels().size(), 3);
    }

    void theChartsOwnMouseZoomAndPan() {
        TLinesFixture f;
        f.Build(0, 49);
        const auto original = f.OnShow();
        auto* view = f.Window.findChild<TLinesChartView*>("LinesChart");
        const QRect plot = f.Window.Chart()->plotArea().toRect();
        QWidget* port = view->viewport();
        // The drag runs from a quarter to three quarters of the plot area on both axes.
        const QPoint from = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4);
        const QPoint to = plot.topLeft() + QPoint(plot.width() * 3 / 4, plot.height() * 3 / 4);

        QTest::mousePress(port, Qt::LeftButton, {}, from);
        QTest::mouseMove(port, to);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        // A left drag forward zooms into the dragged rectangle.
        QVERIFY(f.Window.Logic().Zoomed());
        const auto zoomed = f.OnShow();
        // Dragging over half the plot narrows the range; the test only asks for less than the
        // original width divided by 1.8.
        QVERIFY(zoomed.first.Maximum - zoomed.first.Minimum <
                (original.first.Maximum - original.first.Minimum) / 1.8);

        // A right drag moves the chart without zooming.
        QTest::mousePress(port, Qt::RightButton, {}, to);
        QTest::mouseMove(port, to - QPoint(40, 0));
        QTest::mouseRelease(port, Qt::RightButton, {}, to - QPoint(40, 0));
        QVERIFY(f.OnShow().first.Minimum > zoomed.first.Minimum); // dragged left: later positions

        QTest::mousePress(port, Qt::LeftButton, {}, to);
        QTest::mouseMove(port, from);
        QTest::mouseRelease(port, Qt::LeftButton, {}, from); // backwards: undo
        QVERIFY(!f.Window.Logic().Zoomed());
        // The left drag backwards brings back the original ranges.
        QTRY_COMPARE(f.OnShow(), original);
    }

    void helpCloseAndShowAgain() {
        TLinesFixture f;
        f.Build(0, 49);
        f.Click("HelpImage");
        // Current() is the balloon on show, anchored to the Help picture with the logic's help
        // text.
        TBalloonHint* balloon = TBalloonHint::Current();
        QVERIFY(balloon);
        QCOMPARE(balloon->Anchor(), f.Window.findChild<QWidget*>("HelpImage"));
        QCOMPARE(balloon->Title(), QString("Help"));
        QCOMPARE(balloon->Text(), MessageText(TSupportLinesLogic::HelpText));
        // A click on the chart hides the balloon; QTRY waits for the logic to record it.
        QTest::mouseClick(f.Window.findChild<QWidget*>("LinesChart"), Qt::LeftButton);
        QTRY_VERIFY(!f.Window.Logic().HelpBalloon().Visible);

        f.Click("CloseImage");
        // Close hides the window and its logic.
        QVERIFY(!f.Window.isVisible());
        QVERIFY(!f.Window.Logic().Visible());
        f.Window.show(); // the lines go, the prices stay
        QVERIFY(f.Window.Logic().Visible());
        // Shown again, the chart has no lines but keeps all fifty prices.
        QVERIFY(f.Shown(1).isEmpty());
        QCOMPARE(f.Shown(0).size(), 50);
        // Esc hides it as well.
        QTest::keyClick(&f.Window, Qt::Key_Escape);
        QVERIFY(!f.Window.Logic().Visible());
    }
};

// Makes the test's main function; the moc include follows since the class is declared in this
// file.
QTEST_MAIN(SupportLinesWindowTest)
#include "SupportLinesWindowTest.moc"
