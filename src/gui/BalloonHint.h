// The help balloon: a bubble with a title and a text, pointing at the picture that asked for it.
// It opens below and to the left of the picture (BalloonPlacement.h) and moves along when its
// window moves. It stays for its display time and closes earlier on Escape, at the next mouse
// click anywhere in the program or in another one, when its window hides, or when another balloon
// takes its place. It takes no mouse input itself: a click on it goes to the window underneath, so a
// button it covers still works. One balloon at a time.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace kestrova::gui {

class TBalloonHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultDisplayMs = 500000;

    // Shows the balloon at `anchor`, replacing one on show. Texts may break lines with CR LF.
    static TBalloonHint* Show(QWidget* anchor, const QString& title, const QString& text,
                              int displayMs = DefaultDisplayMs);
    // Closes the balloon on show, if any.
    static void HideCurrent();
    // The balloon on show, or nullptr.
    static TBalloonHint* Current();

    QString Title() const;
    QString Text() const;
    QWidget* Anchor() const { return Anchor_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBalloonHint(QWidget* anchor, const QString& title, const QString& text, int displayMs);
    void Place();
    QPainterPath Outline() const;

    QPointer<QWidget> Anchor_;
    QLabel* Title_ = nullptr;
    QLabel* Text_ = nullptr;
    QTimer Timer_;
    int TailX_ = 0;     // the tail's tip, from the left edge
    bool Below_ = true; // the balloon hangs below the anchor
};

} // namespace kestrova::gui
