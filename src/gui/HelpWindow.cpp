#include "gui/HelpWindow.h"

#include "base/UserPrompt.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kestrova::gui {

namespace {

QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

THelpWindow::THelpWindow(const QString& index, QWidget* parent)
    : QDialog(parent), Index_(QUrl::fromLocalFile(QFileInfo(index).absoluteFilePath())) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kestrova - Detailed Instructions"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 720);

    Browser_ = new QTextBrowser(this);
    Browser_->setObjectName(QStringLiteral("ManualBrowser"));
    // Links are followed here: pages of the manual in this window, anything else on the desktop.
    Browser_->setOpenLinks(false);
    Browser_->setOpenExternalLinks(false);
    connect(Browser_, &QTextBrowser::anchorClicked, this, &THelpWindow::Follow);

    QPushButton* back = Button("BackButton", QStringLiteral("Back"), this);
    QPushButton* forward = Button("ForwardButton", QStringLiteral("Forward"), this);
    QPushButton* contents = Button("ContentsButton", QStringLiteral("Contents"), this);
    QPushButton* browser = Button("OpenInBrowserButton", QStringLiteral("Open in Web Browser"), this);
    QPushButton* close = Button("CloseButton", QStringLiteral("Close"), this);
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
    buttons->addStretch(1);
    buttons->addWidget(browser);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser_, 1);

    Browser_->setSource(Index_);
}

QString THelpWindow::CurrentPage() const {
    return Browser_->source().adjusted(QUrl::RemoveFragment).toLocalFile();
}

void THelpWindow::OpenInBrowser() {
    const QUrl page = Browser_->source();
    Prompt().OpenWithDesktop(page.isLocalFile() && !page.hasFragment() ? page.toLocalFile().toStdString()
                                                                       : page.toString().toStdString());
}

void THelpWindow::Follow(const QUrl& link) {
    const QUrl target = Browser_->source().resolved(link);
    const QString suffix = QFileInfo(target.toLocalFile()).suffix().toLower();
    if (target.isLocalFile() && (suffix == QStringLiteral("html") || suffix == QStringLiteral("htm")))
        Browser_->setSource(target);
    else
        Prompt().OpenWithDesktop(target.isLocalFile() ? target.toLocalFile().toStdString()
                                                      : target.toString().toStdString());
}

} // namespace kestrova::gui
