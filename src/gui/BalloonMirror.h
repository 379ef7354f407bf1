// Keeps a tool window's help balloon on screen in step with the balloon its logic holds: the logic
// says which picture the balloon points at and what it reads; the bubble on screen closes by
// itself on a click or when its time is up, and the logic then hears that it is gone.
#pragma once

#include "forms/ChangeNotifier.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kestrova::gui {

class TBalloonMirror {
public:
    // `window` holds the pictures (found by objectName); `hidden` tells the logic the balloon closed.
    TBalloonMirror(QWidget* window, std::function<void()> hidden);
    ~TBalloonMirror();
    TBalloonMirror(const TBalloonMirror&) = delete;
    TBalloonMirror& operator=(const TBalloonMirror&) = delete;

    // Shows, keeps or closes the bubble so that it matches `balloon`.
    void Show(const THelpBalloon& balloon);

private:
    bool OursOnShow() const;

    QWidget* Window_;
    std::function<void()> Hidden_;
    std::vector<QMetaObject::Connection> Connections_;
};

} // namespace kestrova::gui
