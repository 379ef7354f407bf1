/*
 * Builds a fixed-size dialog whose children are placed by absolute geometry: a picture on the left
 * and, in a column to its right, a title, the version, a framed description, the licence notice
 * and two buttons. OK accepts the dialog. The licence button opens a second modal dialog filled
 * from LicenceText. LicenceText registers the licence resource first and reads the full text from
 * it. When that file cannot be opened it falls back to the short LicenceNotice. The resource
 * registration runs once per process, whichever of these calls comes first.
 */
#include "gui/AboutBox.h"

#include "base/Version.h"
#include "gui/Artwork.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The licence text lives in a static library, so its resource data must be registered by hand.
static void RegisterLicence() {
    // A function-local static is initialised on the first call only, so Q_INIT_RESOURCE runs once
    // however often LicenceText is called.
    static const bool registered = [] {
        Q_INIT_RESOURCE(licence);
        return true;
    }();
    (void)registered;
}

namespace kestrova::gui {

// Shown in the dialog itself and also returned by LicenceText when the full licence cannot be
// read.
const char* const LicenceNotice =
    "Copyright \u00a9 Kestrova developers.\n"
    "Kestrova is free software: you can redistribute it and/or modify it under the terms of the GNU "
    "General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later). It "
    "comes with ABSOLUTELY NO WARRANTY.";

namespace {

const char* const AboutText =
    "Kestrova is a stand-alone program that generates signals for trading on Forex market and other "
    "financial markets. Software generates \"Buy\", \"Sell\" and \"NoTrade\" signals and recommends StopLoss "
    "and TakeProfits limits. Price data can be entered manually or loaded from popular trading platforms, "
    "such "
    "as Metatrader4.";

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Copyrights"));
    // Only a title bar and a close button are kept; together with setFixedSize the box cannot be
    // resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Every child is placed by setGeometry inside this 536 by 404 area, so changing this size
    // means moving the children by hand.
    setFixedSize(536, 404);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("AboutPicture"));
    picture->setPixmap(Picture(QStringLiteral("about")));
    picture->setGeometry(12, 12, 200, 380);

    // The text column starts at 228, 16 px right of the picture's 12 + 200 edge, and ends at 228 +
    // 296 = 524, leaving 12 px to the right edge as on the left.
    const int left = 228, width = 296;
    auto* title = new QLabel(QStringLiteral("Kestrova Signal Software"), this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #1f5fbf;"));
    title->setWordWrap(true);
    title->setGeometry(left, 16, width, 64);

    auto* version = new QLabel(QStringLiteral("v.") + QString::fromLatin1(ProgramVersion()), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    version->setGeometry(left, 80, width, 20);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("AboutFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(left, 104, width, 150);
    // The description is the only label laid out by a layout, inside the frame, so it wraps and
    // centres vertically within the frame's 150 px.
    auto* text = new QLabel(QString::fromLatin1(AboutText), frame);
    text->setObjectName(QStringLiteral("AboutText"));
    // Plain text, so the quotes and other characters in the description are never read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(10, 8, 10, 8);
    frameLayout->addWidget(text);

    auto* licence = new QLabel(QString::fromUtf8(LicenceNotice), this);
    licence->setObjectName(QStringLiteral("LicenceLabel"));
    licence->setTextFormat(Qt::PlainText);
    licence->setWordWrap(true);
    licence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = licence->font();
    small.setPixelSize(11);
    licence->setFont(small);
    licence->setGeometry(left, 262, width, 88);

    auto* showLicence = new QPushButton(QStringLiteral("&Licence..."), this);
    showLicence->setObjectName(QStringLiteral("LicenceButton"));
    // Not auto-default, so Enter goes to OK, the default button, even after this button has had
    // focus.
    showLicence->setAutoDefault(false);
    showLicence->setGeometry(left, 360, 100, 28);
    connect(showLicence, &QPushButton::clicked, this, &TAboutBox::ShowLicence);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    // Right-aligned in the column: 228 + 296 - 90 = 434, so the button ends at 524 like the labels
    // above it.
    ok->setGeometry(left + width - 90, 360, 90, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutBox::LicenceText() {
    RegisterLicence();
    QFile file(QStringLiteral(":/licence/LICENSE"));
    // An unreadable or unregistered resource falls back to the short notice rather than to an
    // empty text.
    if (!file.open(QIODevice::ReadOnly)) return QString::fromUtf8(LicenceNotice);
    return QString::fromUtf8(file.readAll());
}

void TAboutBox::ShowLicence() {
    // A modal dialog on the stack; exec blocks until it closes, and the browser and buttons it
    // parents are deleted with it.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LicenceDialog"));
    dialog.setWindowTitle(QStringLiteral("Licence"));
    dialog.resize(640, 520);
    auto* text = new QTextBrowser(&dialog);
    text->setObjectName(QStringLiteral("LicenceText"));
    text->setPlainText(LicenceText());
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    text->setFont(fixed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role, so pressing it ends exec.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.exec();
}

} // namespace kestrova::gui
