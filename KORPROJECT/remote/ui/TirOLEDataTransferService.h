#pragma once

#include "KORPROJECT/remote/AutomationNames.h"
#include "KORPROJECT/remote/RequestBudget.h"
#include "PLATFORM/Export.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <map>
#include <memory>
#include <set>

class QDBusServiceWatcher;

namespace remote {

class GuiHandOver;
class ITirOLEDataTransferSrv;

// The automation object on D-Bus: each caller's unique bus name gets its own
// transfer state on its first call, dropped when that name leaves the bus,
// or, when a request of that caller still runs, once it has ended (its
// answer is dropped then).
// Every call runs through the GUI hand-over (the caller gets a delayed reply),
// also while a modal dialog is open. Results are return values, never D-Bus
// errors.
class ZEB_EXPORT TirOLEDataTransferService : public QDBusVirtualObject {
public:
    TirOLEDataTransferService(GuiHandOver& handOver, QDBusConnection bus,
                              QString serviceName = kAutomationService);
    ~TirOLEDataTransferService() override;

    // How a program holds the bus name: an automation instance gives it up to
    // a window program; a window program takes it from such an instance, or
    // waits in the bus's queue for it while another window program holds it.
    enum class NameHolding { Replaceable, Lasting };
    enum class Registered { Owner, Queued, Failed };
    // Registers the object and asks for the bus name.
    Registered Register(NameHolding holding);

    // Another program took the bus name: calls go there from now on.
    bool Replaced() const { return m_replaced; }

    // Callers that hold an object now (the application stays while there are any).
    int ClientObjects() const { return int(m_clients.size()); }
    // Whether a caller's packet is under way.
    bool InTransfer() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // A request part too large for any request: answered here and now.
    bool RefusedBySize(const QDBusMessage& call);
    // On the GUI thread: the call's answer, at once or once its request has ended.
    void Answer(const QDBusMessage& call);
    // A call that reaches the object while it goes: refused busy at once.
    void AnswerBusy(const QDBusMessage& call);
    void Reply(const QDBusMessage& call, const QList<QVariant>& out);
    // The caller's object, made on its first call.
    ITirOLEDataTransferSrv& ClientOf(const QString& name);
    // The object of a caller that left the bus goes once no request of it runs.
    void DropIfLeft(const QString& name);

    GuiHandOver& m_handOver;
    QDBusConnection m_bus;
    QString m_serviceName;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    RequestBudget m_budget;                                                 // outlives the clients
    std::unique_ptr<QDBusServiceWatcher> m_nameWatcher;
    bool m_replaced = false;
    bool m_ending = false;  // the destructor runs
    std::map<QString, std::unique_ptr<ITirOLEDataTransferSrv>> m_clients;  // GUI thread only
    std::set<QString> m_left;  // callers in m_clients that left the bus
};

}  // namespace remote
