/*
 * Sends a desktop notification by whichever way the session offers: the freedesktop notification
 * service over the session D-Bus, else a system tray message, else nothing. The way is probed
 * again at each Show, and a test can replace the probe through SetAvailability. Show counts what
 * was delivered and, when there is no way at all, says so once in the log.
 */
#include "gui/DesktopNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <QtGlobal>

#include <utility>

namespace kestrova::gui {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int TrayMessageMs = 10000;

// The service counts only when the session bus is connected and the name is registered on it.
bool ServiceRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(NotificationService).value();
}

} // namespace

TDesktopNotifier::TDesktopNotifier(QObject* parent) : QObject(parent) {
    Probe();
}

TDesktopNotifier::TWay TDesktopNotifier::Probe() {
    // A replaced probe, when set, decides instead of the real one.
    Way_ = Availability_ ? Availability_() : Available();
    return Way_;
}

void TDesktopNotifier::SetAvailability(std::function<TWay()> availability) {
    Availability_ = std::move(availability);
    Probe();
}

QString TDesktopNotifier::WayName(TWay way) {
    switch (way) {
    case TWay::Service:
        return QStringLiteral("desktop");
    case TWay::Tray:
        return QStringLiteral("tray");
    case TWay::None:
        break;
    }
    // None falls through the switch, as does any value outside it.
    return QStringLiteral("in this window");
}

TDesktopNotifier::TWay TDesktopNotifier::Available() {
    // The service is preferred to the tray when both are present.
    if (ServiceRuns()) return TWay::Service;
    if (QSystemTrayIcon::isSystemTrayAvailable()) return TWay::Tray;
    return TWay::None;
}

TDesktopNotifier::TWay TDesktopNotifier::Show(const QString& title, const QString& text) {
    // Probed on each call, so a service or tray that starts or stops later is taken into account.
    const TWay way = Probe();
    if (way == TWay::Service) {
        QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                           NotificationService, QStringLiteral("Notify"));
        // app name, id to replace (none), icon, summary, body, actions, hints, timeout (the server's).
        call << QApplication::applicationName() << 0u << QStringLiteral("kestrova") << title << text
             << QStringList() << QVariantMap() << -1;
        // The answer (the notification's id) is not needed: the call does not wait for it.
        QDBusConnection::sessionBus().asyncCall(call);
    } else if (way == TWay::Tray) {
        // The tray icon is made only when first needed and is owned by the notifier.
        if (!Tray_) {
            Tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
            Tray_->setToolTip(QApplication::applicationName());
        }
        // A tray message needs the icon shown first.
        Tray_->show();
        Tray_->showMessage(title, text, QSystemTrayIcon::Information, TrayMessageMs);
    }
    // Counts only notifications handed to a service or tray, not whether they reached the screen.
    if (way != TWay::None) ++Shown_;
    if (way == TWay::None && !WarnedNone_) {
        // Said once, where a user who looks for the missing notifications finds it.
        WarnedNone_ = true;
        qInfo("No desktop notification service and no tray: signal changes are shown in the "
              "watchlist window.");
    }
    return way;
}

} // namespace kestrova::gui
