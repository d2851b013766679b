#pragma once

#include "KORPROJECT/remote/AutomationNames.h"
#include "KORPROJECT/remote/RequestBudget.h"
#include "PLATFORM/Export.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <map>
#include <memory>

class QDBusServiceWatcher;

namespace remote {

class GuiHandOver;
class ITirOLEDataTransferSrv;

// The automation object on D-Bus: each caller's unique bus name gets its own
// transfer state on its first call, dropped when that name leaves the bus.
// Every call runs through the GUI hand-over (the caller gets a delayed reply),
// also while a modal dialog is open. Results are return values, never D-Bus
// errors.
class ZEB_EXPORT TirOLEDataTransferService : public QDBusVirtualObject {
public:
    TirOLEDataTransferService(GuiHandOver& handOver, QDBusConnection bus,
                              QString serviceName = kAutomationService);
    ~TirOLEDataTransferService() override;

    // Registers the object and the bus name; false when either is taken.
    bool Register();

    // Callers that hold an object now (the application stays while there are any).
    int ClientObjects() const { return int(m_clients.size()); }
    // Whether a caller's packet is under way.
    bool InTransfer() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // A request part too large for any request: answered here and now.
    bool RefusedBySize(const QDBusMessage& call);
    // On the GUI thread: the call's answer.
    void Answer(const QDBusMessage& call);
    // The caller's object; one kept in `gone` when the caller has left the bus.
    ITirOLEDataTransferSrv& ClientOf(const QString& name, std::unique_ptr<ITirOLEDataTransferSrv>& gone);

    GuiHandOver& m_handOver;
    QDBusConnection m_bus;
    QString m_serviceName;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    RequestBudget m_budget;                                                 // outlives the clients
    std::map<QString, std::unique_ptr<ITirOLEDataTransferSrv>> m_clients;  // GUI thread only
};

}  // namespace remote
