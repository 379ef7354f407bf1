#include "gui/DesktopNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace kestrova::gui {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int TrayMessageMs = 10000;

bool ServiceRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(NotificationService).value();
}

} // namespace

TDesktopNotifier::TDesktopNotifier(QObject* parent) : QObject(parent) {}

TDesktopNotifier::TWay TDesktopNotifier::Available() {
    if (ServiceRuns()) return TWay::Service;
    if (QSystemTrayIcon::isSystemTrayAvailable()) return TWay::Tray;
    return TWay::None;
}

TDesktopNotifier::TWay TDesktopNotifier::Show(const QString& title, const QString& text) {
    const TWay way = Available();
    if (way == TWay::Service) {
        QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                           NotificationService, QStringLiteral("Notify"));
        // app name, id to replace (none), icon, summary, body, actions, hints, timeout (the server's).
        call << QApplication::applicationName() << 0u << QStringLiteral("kestrova") << title << text
             << QStringList() << QVariantMap() << -1;
        // The answer (the notification's id) is not needed: the call does not wait for it.
        QDBusConnection::sessionBus().asyncCall(call);
    } else if (way == TWay::Tray) {
        if (!Tray_) {
            Tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
            Tray_->setToolTip(QApplication::applicationName());
        }
        Tray_->show();
        Tray_->showMessage(title, text, QSystemTrayIcon::Information, TrayMessageMs);
    }
    if (way != TWay::None) ++Shown_;
    return way;
}

} // namespace kestrova::gui
