/*
 * Gives the tests a bus of their own and ways to call the service on it without blocking the
 * thread that has to answer. PrivateBus starts a dbus-daemon, reads its address and hands out
 * named connections; PumpUntil and InEventLoop run the GUI thread's events, and CallService builds
 * on the former. ThreadCaller instead blocks on a second thread, so the GUI thread must keep
 * running events until its calls are answered.
 */
#include "DBusTestSupport.h"

#include "KORPROJECT/remote/AutomationNames.h"
#include "PLATFORM/testing/ChildProcess.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace remotetest {

namespace {

// A session bus's configuration that also looks for activation files in one folder.
QString ConfigWithServices(const QString& configDir, const QString& serviceDir)
{
    const QString path = configDir + "/session.conf";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The policy lets connections own names and send to each other, which the daemon refuses
    // unless it is allowed. The socket goes into the configuration folder. The file is closed on
    // return, before the daemon is started to read it.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                   "<servicedir>%2</servicedir>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(configDir, serviceDir)
                   .toUtf8());
    return path;
}

}  // namespace

PrivateBus::PrivateBus(const QString& serviceDir)
{
    // Without a fork the child process is the daemon itself, so ending the child ends the bus. The
    // printed address is its first line of output; if none comes, m_address stays empty and
    // Started() is false.
    std::vector<std::string> args{"--session", "--nofork", "--print-address"};
    if (!serviceDir.isEmpty())
        args[0] = ("--config-file=" + ConfigWithServices(m_configDir.path(), serviceDir)).toStdString();
    m_daemon = std::make_unique<plat::testing::ChildProcess>("dbus-daemon", std::move(args));
    if (m_daemon->Started())
        m_address = QString::fromStdString(m_daemon->NextLine(10000)).trimmed();
}

PrivateBus::~PrivateBus()
{
    // Qt keeps connections by name for the whole process, and connecting under a known name
    // returns the old connection. Dropping them here lets the next bus use the same names.
    for (const auto& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.reset();  // ends it with SIGTERM and waits for it
}

QDBusConnection PrivateBus::Connect(const QString& name)
{
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

bool PumpUntil(const std::function<bool()>& condition, int ms)
{
    // A condition that already holds returns at once, without running any event.
    if (condition())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool met = false;
    QTimer check;
    // Checked on every tick before the time is, so a condition met by the last tick still counts.
    // With ms at 50 the loop ends on the first tick past 50.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        met = condition();
        if (met || clock.elapsed() > ms)
            loop.quit();
    });
    check.start(10);
    loop.exec();
    return met;
}

void InEventLoop(const std::function<void()>& work)
{
    QEventLoop loop;
    // The timer fires only once the loop runs, which puts the work one loop deep. Loops that the
    // work opens itself have ended before quit is reached.
    QTimer::singleShot(0, &loop, [&] {
        work();
        loop.quit();
    });
    loop.exec();
}

QDBusMessage CallService(QDBusConnection& bus, const char* method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(remote::kAutomationService, remote::kAutomationPath,
                                                       remote::kAutomationInterface, method);
    call.setArguments(args);
    QDBusPendingCall pending = bus.asyncCall(call, 30000);
    // If the wait runs out first, reply() gives an invalid message without arguments.
    PumpUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

// Both heads in one block: bytes 0 to 7 for the part, 8 to 15 for the packet. Code 550, 0x0226,
// with 4 data bytes gives a part size of 12, then 26 02, then a packet size of 4, in 20 bytes
// altogether.
QByteArray RequestPart(uint16_t code, const QByteArray& data)
{
    QByteArray part(16, '\0');
    part[1] = 1;  // the last part
    const uint32_t n = uint32_t(data.size() + 8);
    for (int k = 0; k < 4; ++k)
        part[4 + k] = char(n >> (8 * k));
    part[8] = char(code);
    part[9] = char(code >> 8);
    for (int k = 0; k < 4; ++k)
        part[12 + k] = char(uint32_t(data.size()) >> (8 * k));
    return part + data;
}

// The thread starts while the members are being initialized; m_thread is declared last, so the
// answers and the flag exist before it uses them.
ThreadCaller::ThreadCaller(QDBusConnection bus, std::vector<QByteArray> parts)
    : m_thread([this, bus, parts = std::move(parts)]() mutable {
          for (const QByteArray& part : parts) {
              QDBusMessage call = QDBusMessage::createMethodCall(remote::kAutomationService, remote::kAutomationPath,
                                                                 remote::kAutomationInterface, "ProcessRequest");
              call.setArguments({part});
              QElapsedTimer clock;
              clock.start();
              QDBusPendingCall pending = bus.asyncCall(call, 30000);
              pending.waitForFinished();
              // A D-Bus error carries its text where the result would stand.
              const QDBusMessage reply = pending.reply();
              const int result = reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0, -1).toInt() : -1;
              m_answers.push_back({result, clock.elapsed(), std::chrono::steady_clock::now()});
          }
          // Set after the last answer is stored, so whoever sees Done() finds the list complete.
          m_done = true;
      })
{
}

ThreadCaller::~ThreadCaller() { Join(); }

// Can be called again, as the destructor does. It blocks, so on the GUI thread it belongs after
// Done(): a call still open would get no answer from there and would run into its 30 second limit.
const std::vector<ThreadCaller::Answer>& ThreadCaller::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_answers;
}

}  // namespace remotetest
