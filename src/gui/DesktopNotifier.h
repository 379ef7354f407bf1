// Desktop notifications: through the notification service of the session bus where one runs,
// else as a message of a tray icon where the desktop has a tray, else nowhere on the desktop:
// Show then says so, and the window shows the notice itself.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

namespace kestrova::gui {

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    enum class TWay { Service, Tray, None };

    explicit TDesktopNotifier(QObject* parent = nullptr);

    // Shows one notification; returns the way it went (None: the caller shows it).
    TWay Show(const QString& title, const QString& text);
    // The way a notification would go now, as the desktop offers it.
    static TWay Available();
    // The way the last notification went, or would go when none was shown yet; looked at again
    // by Probe.
    TWay Way() const { return Way_; }
    TWay Probe();
    // "desktop", "tray", "in this window": the way as the Notifications tick names it.
    static QString WayName(TWay way);
    // Stands in for what the desktop offers (tests); an empty function restores it.
    void SetAvailability(std::function<TWay()> availability);
    // How many were shown (each way counts), for the window's tests.
    int Shown() const { return Shown_; }

private:
    QSystemTrayIcon* Tray_ = nullptr;
    int Shown_ = 0;
    std::function<TWay()> Availability_;
    TWay Way_ = TWay::None;
    bool WarnedNone_ = false;
};

} // namespace kestrova::gui
