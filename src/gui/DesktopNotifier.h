// Desktop notifications: through the notification service of the session bus where one runs,
// else as a message of a tray icon where the desktop has a tray, else not at all (the window's
// event list still shows every change).
#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace kestrova::gui {

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    enum class TWay { Service, Tray, None };

    explicit TDesktopNotifier(QObject* parent = nullptr);

    // Shows one notification; returns the way it went.
    TWay Show(const QString& title, const QString& text);
    // The way a notification would go now.
    static TWay Available();
    // How many were shown (each way counts), for the window's tests.
    int Shown() const { return Shown_; }

private:
    QSystemTrayIcon* Tray_ = nullptr;
    int Shown_ = 0;
};

} // namespace kestrova::gui
