#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace plat::testing {
class ChildProcess;
}

namespace remotetest {

// A session bus of this test alone: cases run in parallel, each with its own
// dbus-daemon, so bus names never meet. The daemon is started by a plain
// fork and exec: a QProcess's child shares the GUI thread's memory until its
// exec, and leaves ThreadSanitizer's state of that thread so that it misses
// the thread's later lock acquisitions.
class PrivateBus {
public:
    // With a service folder, the bus starts the services its activation files name.
    explicit PrivateBus(const QString& serviceDir = {});
    ~PrivateBus();
    bool Started() const { return !m_address.isEmpty(); }
    const QString& Address() const { return m_address; }
    // A new connection of its own (a caller with its own unique name).
    QDBusConnection Connect(const QString& name);

private:
    // Not named after the application: its name may hold blanks, which a bus address cannot.
    QTemporaryDir m_configDir{QDir::tempPath() + "/zeb-bus-XXXXXX"};
    std::unique_ptr<plat::testing::ChildProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Runs the GUI thread's events in an event loop, as the program's own loop
// runs them, until the condition holds; false after ms.
bool PumpUntil(const std::function<bool()>& condition, int ms = 30000);

// Runs the work from inside an event loop, as the program's own loop runs a
// request; returns once it has run.
void InEventLoop(const std::function<void()>& work);

// A method call to the automation object, answered while the GUI thread runs
// (the service lives on this very thread, so a blocking call would never end).
QDBusMessage CallService(QDBusConnection& bus, const char* method, const QList<QVariant>& args);

// A remote request packet with its data, whole in one transfer part.
QByteArray RequestPart(uint16_t code, const QByteArray& data = {});

// A caller of the automation object on a thread of its own, as another
// program is: it sends each part with ProcessRequest, one after the other,
// while the GUI thread goes on; each call's result and how long it took.
class ThreadCaller {
public:
    struct Answer {
        int result = -1;  // also for a D-Bus error
        qint64 ms = -1;
        std::chrono::steady_clock::time_point at;  // when it came
    };

    ThreadCaller(QDBusConnection bus, std::vector<QByteArray> parts);
    ~ThreadCaller();
    bool Done() const { return m_done; }
    // Waits for the thread; its answers in the order sent.
    const std::vector<Answer>& Join();

private:
    std::vector<Answer> m_answers;  // the thread's until it is done
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

}  // namespace remotetest
