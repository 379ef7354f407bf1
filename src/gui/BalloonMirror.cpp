/*
 * Keeps the one program-wide balloon in step with a single window's logic. Show finds the anchor
 * by object name inside the window, opens, keeps or closes the bubble, and listens for the
 * bubble's destruction so the hidden callback runs only when no other balloon of this window has
 * taken its place. The connections are kept so the destructor can cut them.
 */
#include "gui/BalloonMirror.h"

#include "gui/BalloonHint.h"

namespace kestrova::gui {

TBalloonMirror::TBalloonMirror(QWidget* window, std::function<void()> hidden)
    : Window_(window), Hidden_(std::move(hidden)) {}

TBalloonMirror::~TBalloonMirror() {
    for (const QMetaObject::Connection& connection : Connections_)
        QObject::disconnect(connection);
}

bool TBalloonMirror::OursOnShow() const {
    TBalloonHint* current = TBalloonHint::Current();
    // The balloon on show counts as this window's when its anchor lies inside the window.
    return current && current->Anchor() && Window_->isAncestorOf(current->Anchor());
}

void TBalloonMirror::Show(const THelpBalloon& balloon) {
    if (!balloon.Visible) {
        if (OursOnShow()) TBalloonHint::HideCurrent();
        return;
    }
    auto* anchor = Window_->findChild<QWidget*>(QString::fromStdString(balloon.Anchor));
    // A missing or hidden anchor leaves the screen as it is.
    if (!anchor || !anchor->isVisible()) return;
    const QString text = QString::fromStdString(balloon.Text);
    TBalloonHint* current = TBalloonHint::Current();
    // Same anchor and title: the bubble is kept and its timer not restarted, even when the text
    // alone changed.
    if (current && current->Anchor() == anchor && current->Title() == QString::fromStdString(balloon.Title))
        return;
    TBalloonHint* shown =
        TBalloonHint::Show(anchor, QString::fromStdString(balloon.Title), text, balloon.DisplayMs);
    // Connections that no longer hold are dropped first, so the list does not grow with each
    // balloon.
    std::erase_if(Connections_, [](const QMetaObject::Connection& c) { return !c; });
    // Window_ as the context means the slot is not run once the window itself is gone.
    Connections_.push_back(QObject::connect(shown, &QObject::destroyed, Window_, [this] {
        // Another balloon of this window may already stand in its place.
        if (!OursOnShow() && Hidden_) Hidden_();
    }));
}

} // namespace kestrova::gui
