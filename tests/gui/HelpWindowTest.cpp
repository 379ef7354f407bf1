// The help window: pictures of the manual fit the width of the window; it keeps its place.
#include "gui/HelpWindow.h"

#include "GuiTestSupport.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// The sizes of the page's pictures as laid out, in the order of the page.
QList<QSizeF> ImageSizes(QTextBrowser& browser) {
    // Every fragment of every block is visited; only picture fragments carry a valid image format,
    // and its width and height are those used in the layout.
    QList<QSizeF> sizes;
    QTextDocument* document = browser.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (image.isValid()) sizes << QSizeF(image.width(), image.height());
        }
    return sizes;
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A page with a 1200x300 picture given its size in attributes, a 40x20 picture inside a line,
    // a 900x450 picture with no size attributes, and a preformatted line of 640 characters.
    void picturesShrinkToTheWindowAndNeverScrollSideways() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("images"));
        QImage wide(1200, 300, QImage::Format_RGB32), small(40, 20, QImage::Format_RGB32),
            bare(900, 450, QImage::Format_RGB32);
        for (QImage* image : {&wide, &small, &bare})
            image->fill(Qt::darkBlue);
        QVERIFY(wide.save(dir.filePath("images/wide.png")));
        QVERIFY(small.save(dir.filePath("images/small.png")));
        QVERIFY(bare.save(dir.filePath("images/bare.png")));
        QFile page(dir.filePath("index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><ul><li>A list, then a wide picture:</li></ul><figure><img "
                   "src=\"images/wide.png\" width=\"1200\" "
                   "height=\"300\"></figure><p>A small one <img src=\"images/small.png\"> in a line.</p>"
                   "<p><img src=\"images/bare.png\"></p><pre>" +
                   QByteArray("an example line ").repeated(40) + "</pre></body></html>");
        page.close();

        THelpWindow help(dir.filePath("index.html"));
        help.resize(700, 500);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTextBrowser& browser = *help.Browser();
        // The room inside the viewport, less than the 700 pixels of the window.
        const double room = browser.viewport()->width();
        // Shrinking follows layout, so the check polls until the first picture is narrower than
        // the room.
        QTRY_VERIFY(ImageSizes(browser).value(0).width() < room);
        QList<QSizeF> sizes = ImageSizes(browser);
        QCOMPARE(sizes.size(), 3);
        // The wide picture fills the room to within 40 pixels and keeps its 4:1 shape to half a
        // pixel: 640 wide means 160 high.
        QVERIFY(sizes[0].width() > room - 40);
        QVERIFY(qAbs(sizes[0].height() - sizes[0].width() / 4) < 0.5);
        // A picture smaller than the room keeps its own size.
        QCOMPARE(sizes[1], QSizeF(40, 20));
        QVERIFY(sizes[2].width() < room);
        // The picture without size attributes shrinks too and keeps its 2:1 shape.
        QVERIFY(qAbs(sizes[2].height() - sizes[2].width() / 2) < 0.5);
        // No horizontal scrolling, so the long preformatted line must wrap as well.
        QTRY_COMPARE(browser.horizontalScrollBar()->maximum(), 0);
        // The figure after the list is a block of its own, not a part of the list's last line.
        for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
            if (block.text().contains(QChar::ObjectReplacementCharacter)) QVERIFY(!block.textList());

        // A wider window gives the pictures back their own size, no more.
        help.resize(1500, 700);
        // With room beyond 1200, each picture returns to its own size and grows no larger.
        QTRY_COMPARE(ImageSizes(browser).value(0), QSizeF(1200, 300));
        QCOMPARE(ImageSizes(browser).value(2), QSizeF(900, 450));
    }

    // The temporary folder takes the windows.ini that closing writes.
    void keepsItsPlaceAndItsButtonsTheirOwnMnemonics() {
        test::TGuiTempDir dir;
        QFile page(dir.File("index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><p>Contents</p></body></html>");
        page.close();

        // The guarded pointer turns null when the window deletes itself after Escape, which the
        // later check waits for.
        QPointer<THelpWindow> help = new THelpWindow(dir.File("index.html"));
        help->show();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        help->resize(620, 410);
        QSet<QChar> keys;
        for (QPushButton* button : help->findChildren<QPushButton*>()) {
            // The mnemonic is the character after the first '&'; each button needs one, and none
            // may repeat regardless of case.
            const qsizetype amp = button->text().indexOf('&');
            QVERIFY2(amp >= 0 && amp + 1 < button->text().size(), qPrintable(button->text()));
            const QChar key = button->text().at(amp + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(button->text()));
            keys.insert(key);
        }
        QTest::keyClick(help, Qt::Key_Escape); // closes it, and it goes
        QTRY_VERIFY(help.isNull());
        // Closing saved the window's place under [Help] in windows.ini.
        QVERIFY(dir.Read("windows.ini").contains("[Help]"));

        // A new window reads that section back and opens at the size of the one before.
        THelpWindow again(dir.File("index.html"));
        QCOMPARE(again.size(), QSize(620, 410));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
