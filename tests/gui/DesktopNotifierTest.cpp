// Desktop notifications over the session bus: a private bus with a stand-in notification service
// receives the Notify call with the notice's title and text; without the service nothing is sent
// there.
#include "gui/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace kestrova::gui;

namespace {

// What a desktop's notification service offers, as far as the program uses it.
class TNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList Received;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Received
            << QStringLiteral("%1|%2|%3|%4|%5").arg(appName).arg(replacesId).arg(summary, body).arg(timeout);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        return static_cast<uint>(Received.size());
    }
};

} // namespace

class DesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void aNotificationGoesToTheSessionsNotificationService() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) QSKIP("no dbus-daemon to run a private session bus");
        QProcess bus;
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(10000));
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // The program's connection to the session bus is made on first use, from this variable.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QApplication::setApplicationName(QStringLiteral("Kestrova"));

        TDesktopNotifier notifier;
        QVERIFY(TDesktopNotifier::Available() != TDesktopNotifier::TWay::Service);

        TNotificationService service;
        QDBusConnection serviceBus =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("service"));
        QVERIFY(serviceBus.isConnected());
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        QCOMPARE(notifier.Show(QStringLiteral("EURUSD: Buy"),
                               QString::fromUtf8("Short term: No trade \u2192 Buy")),
                 TDesktopNotifier::TWay::Service);
        QTRY_COMPARE(service.Received, QStringList{QString::fromUtf8(
                                           "Kestrova|0|EURUSD: Buy|Short term: No trade \u2192 Buy|-1")});
        QCOMPARE(notifier.Shown(), 1);

        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        bus.kill();
        bus.waitForFinished();
    }
};

QTEST_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
