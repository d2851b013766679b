#include "DBusTestSupport.h"

#include "KORPROJECT/remote/AutomationNames.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QElapsedTimer>

namespace remotetest {

PrivateBus::PrivateBus()
{
    m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!m_daemon.waitForStarted(10000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const auto& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    m_daemon.waitForFinished(10000);
}

QDBusConnection PrivateBus::Connect(const QString& name)
{
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

bool PumpUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

QDBusMessage CallService(QDBusConnection& bus, const char* method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(remote::kAutomationService, remote::kAutomationPath,
                                                       remote::kAutomationInterface, method);
    call.setArguments(args);
    QDBusPendingCall pending = bus.asyncCall(call, 30000);
    PumpUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

}  // namespace remotetest
