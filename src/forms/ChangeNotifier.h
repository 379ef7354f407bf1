// What the tool windows share with their views: a change notification that fires once per
// handler however many things the handler changed, and the help balloon on show.
#pragma once

#include <functional>
#include <string>

namespace kestrova {

// Fires OnChange after a change; inside an update scope the notice waits for the scope's end.
class TChangeNotifier {
public:
    std::function<void()> OnChange;

    void Changed() {
        if (Depth_ > 0) {
            Pending_ = true;
            return;
        }
        if (OnChange) OnChange();
    }

    class TUpdateScope {
    public:
        explicit TUpdateScope(TChangeNotifier& notifier) : Notifier_(notifier) { ++Notifier_.Depth_; }
        ~TUpdateScope() {
            if (--Notifier_.Depth_ == 0 && Notifier_.Pending_) {
                Notifier_.Pending_ = false;
                if (Notifier_.OnChange) Notifier_.OnChange();
            }
        }
        TUpdateScope(const TUpdateScope&) = delete;
        TUpdateScope& operator=(const TUpdateScope&) = delete;

    private:
        TChangeNotifier& Notifier_;
    };

private:
    int Depth_ = 0;
    bool Pending_ = false;
};

// A balloon hint anchored at a picture of the window, shown until it times out, is dismissed
// or another balloon replaces it.
struct THelpBalloon {
    bool Visible = false;
    std::string Anchor; // objectName of the picture it points at
    std::string Title;
    std::string Text;
    int DisplayMs = 0;
    bool operator==(const THelpBalloon&) const = default;
};

inline constexpr int HelpBalloonDisplayMs = 500000;

} // namespace kestrova
