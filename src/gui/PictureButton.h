// A picture used as a button: the windows' commands are drawn pictures with a hand cursor and a
// tool tip. It lights up under the mouse, sinks while pressed and reports a click on release.
// Tab reaches it like any button (a dotted ring shows it has the focus) and Space or Enter press it.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace kestrova::gui {

class TPictureButton : public QWidget {
    Q_OBJECT
public:
    // `picture` names one of the program's drawings (Artwork.h); the button takes its size.
    TPictureButton(const QString& picture, const QString& toolTip, QWidget* parent = nullptr);

    void SetPicture(const QString& picture);
    const QString& PictureName() const { return PictureName_; }

    // A number that tells several buttons with one handler apart (the help pictures).
    int Tag = 0;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString PictureName_;
    QPixmap Pixmap_;
    QPixmap LitPixmap_;
    bool Hover_ = false;
    bool Pressed_ = false;
};

} // namespace kestrova::gui
