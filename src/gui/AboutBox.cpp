#include "gui/AboutBox.h"

#include "base/UserPrompt.h"
#include "gui/Artwork.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {

const char* const AboutWebAddress = "https://www.kestrova.example";

namespace {

const char* const AboutText =
    "Kestrova is a stand-alone program that generates signals for trading on Forex market and other "
    "financial markets. Software generates \"Buy\", \"Sell\" and \"NoTrade\" signals and recommends StopLoss "
    "and TakeProfits limits. Price data can be entered manually or loaded from popular trading platforms, "
    "such "
    "as Metatrader4.";

} // namespace

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("Label4"));
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    SetColor(Qt::blue);
}

void TLinkLabel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TLinkLabel::Label4MouseEnter() {
    SetColor(Qt::red);
}

void TLinkLabel::Label4MouseLeave() {
    SetColor(Qt::blue);
}

void TLinkLabel::Label4Click() {
    Prompt().OpenWithDesktop(text().toStdString());
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    Label4MouseEnter();
}

void TLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    Label4MouseLeave();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Label4Click();
}

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("Copyrights"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(536, 404);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(Picture(QStringLiteral("about")));
    picture->setGeometry(12, 12, 200, 380);

    const int left = 228, width = 296;
    auto* title = new QLabel(QStringLiteral("Kestrova Signal Software"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #1f5fbf;"));
    title->setWordWrap(true);
    title->setGeometry(left, 16, width, 64);

    auto* version = new QLabel(QStringLiteral("v.3.32"), this);
    version->setObjectName(QStringLiteral("Label2"));
    version->setGeometry(left, 84, width, 20);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(left, 112, width, 190);
    auto* text = new QLabel(QString::fromLatin1(AboutText), frame);
    text->setObjectName(QStringLiteral("Label3"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(10, 10, 10, 10);
    frameLayout->addWidget(text);

    auto* site = new QLabel(QStringLiteral("Web-site:"), this);
    site->setObjectName(QStringLiteral("Label5"));
    site->setGeometry(left, 318, 70, 20);
    auto* link = new TLinkLabel(QString::fromLatin1(AboutWebAddress), this);
    link->setGeometry(left + 72, 318, width - 72, 20);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    ok->setGeometry(left + width - 90, 360, 90, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kestrova::gui
