// The "Copyrights" box: picture, title, version, a few words about the program and the link to
// its web site, which turns red under the mouse and opens in the browser.
#pragma once

#include <QDialog>
#include <QLabel>

namespace kestrova::gui {

// The address the about box links to.
extern const char* const AboutWebAddress;

// Label4: the web address as a link.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

    void Label4MouseEnter();
    void Label4MouseLeave();
    void Label4Click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetColor(const QColor& color);
};

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);
};

} // namespace kestrova::gui
