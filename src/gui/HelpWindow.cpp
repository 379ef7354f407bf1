/*
 * Shows the manual's HTML pages in a non-modal window built around a text browser subclass that
 * rewrites each page before layout. The constructor wires the browser's history signals to Back
 * and Forward and routes every clicked link through Follow. It loads the index page last, after
 * every connection exists. FitImages runs on each new page, with FittedWidth_ reset, and on each
 * viewport resize the event filter sees. It stores each picture's own size in a user property of
 * the picture's format, so later refits start from that size and not from a width already shrunk.
 */
#include "gui/HelpWindow.h"

#include "base/UserPrompt.h"
#include "gui/WindowPlaces.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kestrova::gui {

namespace {

// The size a picture of the page has of its own: what the page says, else the picture's.
constexpr int NaturalSizeProperty = QTextFormat::UserProperty + 1;

// Turns off auto-default, which a QDialog otherwise gives each push button, so Enter does not
// press whichever button has focus.
QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The manual's pages as the browser can lay them out: its figures and their captions become
// blocks of their own (the browser knows neither element and would run a figure that follows a
// list into the list's last line, out of sight at its right), and its examples wrap.
class TManualBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Only HTML pages handed over as raw bytes are rewritten, decoded as UTF-8; pictures and
    // resources of any other form pass through unchanged.
    QVariant loadResource(int type, const QUrl& name) override {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || resource.typeId() != QMetaType::QByteArray)
            return resource;
        QString html = QString::fromUtf8(resource.toByteArray());
        static const QRegularExpression open(QStringLiteral("<(figure|figcaption)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression close(QStringLiteral("</(figure|figcaption)>"),
                                              QRegularExpression::CaseInsensitiveOption);
        // Only the tag name is replaced, since the pattern stops at a word boundary, so attributes
        // stay: "<figure class=x>" becomes "<div class=x>", and "</FIGCAPTION>" becomes "</div>".
        html.replace(open, QStringLiteral("<div"));
        html.replace(close, QStringLiteral("</div>"));
        // A long line of an example wraps rather than widen the page.
        html.replace(QStringLiteral("<pre>"), QStringLiteral("<pre style=\"white-space: pre-wrap\">"));
        return html;
    }
};

} // namespace

THelpWindow::THelpWindow(const QString& index, QWidget* parent)
    : QDialog(parent), Index_(QUrl::fromLocalFile(QFileInfo(index).absoluteFilePath())) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kestrova - Detailed Instructions"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // The default size comes first, so a place kept under "Help" by an earlier run overrides
    // 960x720; KeepWhenHidden saves the place under the same key when the window hides.
    resize(960, 720);
    TWindowPlaces::Restore(*this, QStringLiteral("Help"));
    TWindowPlaces::KeepWhenHidden(*this, QStringLiteral("Help"));

    Browser_ = new TManualBrowser(this);
    Browser_->setObjectName(QStringLiteral("ManualBrowser"));
    // Links are followed here: pages of the manual in this window, anything else on the desktop.
    Browser_->setOpenLinks(false);
    Browser_->setOpenExternalLinks(false);
    connect(Browser_, &QTextBrowser::anchorClicked, this, &THelpWindow::Follow);
    // A new page brings other pictures, so the last fitted width is forgotten; otherwise FitImages
    // would return early at an unchanged viewport width and leave the new page's pictures
    // unfitted.
    connect(Browser_, &QTextBrowser::sourceChanged, this, [this] {
        FittedWidth_ = -1;
        FitImages();
    });
    // Resizes of the viewport, not of the dialog, drive refits, because the room for pictures is
    // measured from the viewport's width.
    Browser_->viewport()->installEventFilter(this);

    QPushButton* back = Button("BackButton", QStringLiteral("&Back"), this);
    QPushButton* forward = Button("ForwardButton", QStringLiteral("&Forward"), this);
    QPushButton* contents = Button("ContentsButton", QStringLiteral("&Contents"), this);
    QPushButton* browser = Button("OpenInBrowserButton", QStringLiteral("Open in &Web Browser"), this);
    QPushButton* close = Button("CloseButton", QStringLiteral("C&lose"), this);
    // Both start disabled and are switched by the browser's history signals once there is a page
    // to go to.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(Browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(Browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(back, &QPushButton::clicked, Browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, Browser_, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] { Browser_->setSource(Index_); });
    connect(browser, &QPushButton::clicked, this, &THelpWindow::OpenInBrowser);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {back, forward, contents})
        buttons->addWidget(button);
    // The stretch keeps Back, Forward and Contents at the left and pushes the other two buttons to
    // the right.
    buttons->addStretch(1);
    buttons->addWidget(browser);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    // Stretch factor 1 gives the browser all the height the button row does not need.
    layout->addWidget(Browser_, 1);

    // Loaded only after the sourceChanged handler is connected, so the first page's pictures are
    // fitted as well.
    Browser_->setSource(Index_);
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches; every event is still passed on.
    if (watched == Browser_->viewport() && event->type() == QEvent::Resize) FitImages();
    return QDialog::eventFilter(watched, event);
}

void THelpWindow::FitImages() {
    QTextDocument* document = Browser_->document();
    // The room is the viewport's width less the document margin on both sides and 24 more pixels:
    // a 900-pixel viewport with a 4-pixel margin leaves 900 - 8 - 24 = 868.
    const int room = Browser_->viewport()->width() - 2 * static_cast<int>(document->documentMargin()) - 24;
    // A width of zero or less, as before layout, or the width already fitted to skips the work.
    if (room <= 0 || room == FittedWidth_) return;
    FittedWidth_ = room;
    // The pictures first, then their sizes: a change of format may merge fragments.
    std::vector<std::pair<int, QTextImageFormat>> images;
    // Each character of an image fragment is one picture, so a fragment of two adjacent pictures
    // with the same format yields two positions.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (!image.isValid()) continue;
            for (int i = 0; i < fragment.length(); ++i)
                images.emplace_back(fragment.position() + i, image);
        }
    }
    // One edit block makes all the format changes a single step and a single relayout.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (auto& [position, image] : images) {
        // A picture fitted before already carries its own size in the user property, so it is
        // never shrunk from a width an earlier fit set.
        QSizeF natural = image.property(NaturalSizeProperty).toSizeF();
        if (natural.isEmpty()) {
            // Otherwise the width and height the page gives, zero where it gives none.
            natural = QSizeF(image.width(), image.height());
            const QVariant picture = Browser_->loadResource(QTextDocument::ImageResource, QUrl(image.name()));
            // The browser hands a file's bytes, a picture or a pixmap.
            QSizeF own;
            if (picture.typeId() == QMetaType::QByteArray)
                own = QSizeF(QImage::fromData(picture.toByteArray()).size());
            else if (picture.typeId() == QMetaType::QImage)
                own = QSizeF(picture.value<QImage>().size());
            else if (picture.typeId() == QMetaType::QPixmap)
                own = QSizeF(picture.value<QPixmap>().size());
            // A missing width takes the picture's own width; a missing height follows the
            // picture's proportions at that width: a 400x300 picture given width 200 gets 300 *
            // 200 / 400 = 150.
            if (natural.width() <= 0) natural.setWidth(own.width());
            if (natural.height() <= 0)
                natural.setHeight(own.width() > 0 ? own.height() * natural.width() / own.width() : 0);
            // A picture whose size neither the page nor its data tells is left as it is.
            if (natural.isEmpty()) continue;
            image.setProperty(NaturalSizeProperty, natural);
        }
        // Only pictures wider than the room shrink: natural 1200x600 in room 868 becomes 868 wide
        // and 600 * 868 / 1200 = 434 high; a 500-wide picture keeps 500.
        const double width = std::min<double>(natural.width(), room);
        image.setWidth(width);
        image.setHeight(natural.height() * width / natural.width());
        cursor.setPosition(position);
        // The cursor selects exactly the one character that stands for the picture.
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(image);
    }
    cursor.endEditBlock();
}

QString THelpWindow::CurrentPage() const {
    // Dropping the fragment leaves the path of the file itself.
    return Browser_->source().adjusted(QUrl::RemoveFragment).toLocalFile();
}

void THelpWindow::OpenInBrowser() {
    const QUrl page = Browser_->source();
    // A local page with no fragment goes to the desktop as a file path; a page with a fragment, or
    // one that is not a local file, goes as the full URL string so the anchor is kept.
    Prompt().OpenWithDesktop(page.isLocalFile() && !page.hasFragment() ? page.toLocalFile().toStdString()
                                                                       : page.toString().toStdString());
}

void THelpWindow::Follow(const QUrl& link) {
    // Links are resolved against the page on show. Only local files ending in .html or .htm, in
    // any case, open in this window; pictures, other local files and web links go to the desktop.
    const QUrl target = Browser_->source().resolved(link);
    const QString suffix = QFileInfo(target.toLocalFile()).suffix().toLower();
    if (target.isLocalFile() && (suffix == QStringLiteral("html") || suffix == QStringLiteral("htm")))
        Browser_->setSource(target);
    else
        Prompt().OpenWithDesktop(target.isLocalFile() ? target.toLocalFile().toStdString()
                                                      : target.toString().toStdString());
}

} // namespace kestrova::gui
