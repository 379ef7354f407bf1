/*
 * Checks the named pictures the interface draws, the TPictureButton that shows one of them, and
 * the balloon hints that open from such a button. The picture test pins each sized picture to its
 * pixel size and checks that the rest load at all. The button and balloon tests use real clicks
 * and keys through QTest, and watch TBalloonHint::Current to see a balloon open, be replaced or
 * close. The last test calls PlaceBalloon directly with fixed screen rectangles, so its arithmetic
 * is checked without depending on the display.
 */
#include "gui/PictureButton.h"
#include "gui/Artwork.h"
#include "gui/BalloonHint.h"
#include "gui/BalloonPlacement.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kestrova::gui;

class PictureButtonTest : public QObject {
    Q_OBJECT

private slots:
    void everyPictureIsThereAtItsSize() {
        // These are the sizes PictureSize must report; the button test below relies on two of
        // them, 148 by 37 and 63 by 56.
        const struct {
            const char* Name;
            QSize Size;
        } pictures[] = {
            {"workspace_background", {1000, 649}},
            {"button_load", {121, 38}},
            {"button_save", {122, 38}},
            {"button_clear", {120, 38}},
            {"button_options", {121, 38}},
            {"button_help", {121, 37}},
            {"button_calculate", {148, 37}},
            {"button_add", {36, 20}},
            {"small_help", {40, 18}},
            {"small_clear", {40, 18}},
            {"signal_buy", {63, 56}},
            {"signal_sell", {63, 56}},
            {"signal_notrade", {63, 56}},
            {"arrow_up", {39, 35}},
            {"arrow_down", {39, 35}},
            {"arrow_right", {39, 35}},
            {"label_buy", {95, 35}},
            {"label_sell", {95, 35}},
            {"label_notrade", {95, 35}},
            {"from_file_band", {994, 64}},
            {"mm_page1", {521, 266}},
            {"mm_page2", {521, 266}},
            {"mm_page3", {521, 266}},
        };
        for (const auto& p : pictures) {
            QCOMPARE(PictureSize(p.Name), p.Size);
            QVERIFY2(!Picture(p.Name).isNull(), p.Name);
        }
        // These pictures are only checked to load; their sizes are not pinned.
        for (const char* name :
             {"sr_build",     "sr_zoom_in",   "sr_zoom_out",   "sr_zoom_reset", "sr_move_up",
              "sr_move_down", "sr_move_left", "sr_move_right", "sr_close",      "sr_chart_background",
              "mm_next",      "mm_back",      "mm_calculate",  "mm_reset",      "mm_finish",
              "about",        "app_icon",     "tool_new",      "tool_open",     "tool_save",
              "tool_money",   "tool_lines",   "tool_help",     "tool_options"})
            QVERIFY2(!Picture(name).isNull(), name);
        // An unknown name gives a null picture rather than an error.
        QVERIFY(Picture("no_such_picture").isNull());
    }

    void clicksOnReleaseInsideWithAHandCursor() {
        QWidget window;
        // The button takes its size from its picture and uses the second argument as its tool tip.
        auto* button = new TPictureButton("button_calculate", "Calculate", &window);
        button->move(10, 10);
        window.resize(200, 80);
        window.show();
        QCOMPARE(button->size(), QSize(148, 37));
        QCOMPARE(button->toolTip(), QString("Calculate"));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy clicked(button, &TPictureButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // A right click must not count, so the count stays at 1 through the next steps.
        QTest::mouseClick(button, Qt::RightButton);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 5)); // let go outside: no click
        QCOMPARE(clicked.count(), 1);
        // SetPicture resizes the button to the new picture, 63 by 56.
        button->SetPicture("signal_sell");
        QCOMPARE(button->size(), QSize(63, 56));
    }

    void balloonShowsTitleAndTextAtThePictureAndCloses() {
        QWidget window;
        window.resize(600, 400);
        auto* help = new TPictureButton("small_help", "Help", &window);
        help->move(400, 100);
        auto* edit = new QLineEdit(&window);
        edit->move(10, 300);
        window.show();
        // Waiting for exposure makes mapToGlobal below give real screen positions.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        TBalloonHint* balloon = TBalloonHint::Show(help, "Help", "Line one\r\nLine two");
        QCOMPARE(TBalloonHint::Current(), balloon);
        QVERIFY(balloon->isVisible());
        QCOMPARE(balloon->Title(), QString("Help"));
        // CRLF in the text comes back as a plain newline.
        QCOMPARE(balloon->Text(), QString("Line one\nLine two"));
        QCOMPARE(balloon->Anchor(), help);
        const QRect anchor(help->mapToGlobal(QPoint(0, 0)), help->size());
        QVERIFY(balloon->geometry().top() >= anchor.bottom());       // below the picture
        QVERIFY(balloon->geometry().left() < anchor.left());         // reaching out to the left
        QVERIFY(balloon->geometry().right() >= anchor.center().x()); // with the tail under it

        // QPointer becomes null once the first balloon is deleted, which is how its replacement is
        // detected.
        QPointer<TBalloonHint> first = balloon;
        TBalloonHint* second = TBalloonHint::Show(help, "Help", "Another");
        // The short wait lets queued events run before the pointer is checked.
        QTest::qWait(1);
        QVERIFY(first.isNull());
        QCOMPARE(TBalloonHint::Current(), second);

        QTest::mouseClick(edit, Qt::LeftButton); // a click elsewhere closes it
        QCOMPARE(TBalloonHint::Current(), nullptr);

        // The fourth argument gives the balloon a short lifetime, and QTRY_COMPARE polls until it
        // closes on its own.
        TBalloonHint::Show(help, "Help", "Short-lived", 20);
        QTRY_COMPARE(TBalloonHint::Current(), nullptr);
    }

    void balloonClosesOnEscapeAloneAndFollowsItsWindow() {
        QDialog window;
        window.resize(600, 400);
        window.move(100, 100);
        auto* inner = new QWidget(&window); // a window inside the window, as the workspaces are
        inner->setGeometry(50, 50, 500, 300);
        auto* help = new TPictureButton("small_help", "Help", inner);
        help->move(350, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        TBalloonHint* balloon = TBalloonHint::Show(help, "Help", "Text");
        // The balloon's screen offset from the picture must stay the same when the outer window
        // moves and when the inner widget moves inside it. QTRY_COMPARE gives the balloon time to
        // follow through events.
        const QPoint offset = balloon->pos() - help->mapToGlobal(QPoint(0, 0));
        window.move(180, 140);
        QTRY_COMPARE(balloon->pos() - help->mapToGlobal(QPoint(0, 0)), offset);
        inner->move(20, 60);
        QTRY_COMPARE(balloon->pos() - help->mapToGlobal(QPoint(0, 0)), offset);

        // Escape closes the balloon and leaves the dialog under it open.
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(TBalloonHint::Current(), nullptr);
        QVERIFY(window.isVisible());
        // With no balloon left, the second Escape reaches the dialog and closes it.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());

        // A window that hides takes its balloon with it.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TBalloonHint::Show(help, "Help", "Text");
        window.hide();
        // Hiding the window must clear Current at once, without waiting for events.
        QCOMPARE(TBalloonHint::Current(), nullptr);
    }

    void balloonsOpenLeftAndDownAndStayOnTheScreen() {
        const QRect screen(0, 0, 1280, 1024);
        const QSize size(600, 180);
        // The balloon is 600 by 180, and the inset of 22 is passed to PlaceBalloon unchanged.
        const int inset = 22;
        const struct {
            const char* Case;
            QRect Screen;
            QRect Anchor; // its middle is at left + 19, its lower edge at top + 17
            QPoint TopLeft;
            int TailX;
            bool Below;
        } cases[] = {
            {"room on the left", screen, {700, 300, 40, 18}, {141, 318}, 578, true},
            {"the left edge cuts it: slides right", screen, {330, 283, 40, 18}, {0, 301}, 349, true},
            {"no room below: above the picture", screen, {700, 900, 40, 18}, {141, 720}, 578, false},
            {"picture at the right edge", screen, {1250, 300, 40, 18}, {680, 318}, 578, true},
            {"a second screen to the right",
             {1280, 0, 1024, 768},
             {1300, 100, 40, 18},
             {1280, 118},
             39,
             true},
            {"a screen narrower than the balloon", {0, 0, 400, 300}, {100, 50, 40, 18}, {0, 68}, 119, true},
        };
        for (const auto& c : cases) {
            // TailX is measured from the balloon's left edge. In the first case the anchor's
            // middle is 719; 719 minus 578 (600 less the inset 22) puts the left edge at 141, and
            // the top at 318 is one below the lower edge at 317. In the second case 349 minus 578
            // would leave the screen, so the left edge moves to 0 and the tail stays at 349.
            const TBalloonPlacement p = PlaceBalloon(c.Anchor, size, c.Screen, inset);
            QVERIFY2(p.TopLeft == c.TopLeft, c.Case);
            QVERIFY2(p.TailX == c.TailX, c.Case);
            QVERIFY2(p.Below == c.Below, c.Case);
        }
    }
};

QTEST_MAIN(PictureButtonTest)
#include "PictureButtonTest.moc"
