#include "KORPROJECT/remote/ui/TirOLEDataTransferService.h"

#include "KORPROJECT/remote/ErrTextLanguage.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/TransferParts.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <span>
#include <vector>

namespace remote {

namespace {

// The bus's RequestName flags and answers.
constexpr uint kAllowReplacement = 0x1, kReplaceExisting = 0x2, kDoNotQueue = 0x4;
constexpr uint kPrimaryOwner = 1, kInQueue = 2, kAlreadyOwner = 4;

std::span<const uint8_t> BytesOf(const QVariant& value, QByteArray& holder)
{
    holder = value.toByteArray();
    return {reinterpret_cast<const uint8_t*>(holder.constData()), size_t(holder.size())};
}

QByteArray ToByteArray(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

TirOLEDataTransferService::TirOLEDataTransferService(GuiHandOver& handOver, QDBusConnection bus, QString serviceName)
    : m_handOver(handOver), m_bus(std::move(bus)), m_serviceName(std::move(serviceName)),
      m_watcher(std::make_unique<QDBusServiceWatcher>(QString(), m_bus,
                                                      QDBusServiceWatcher::WatchForUnregistration))
{
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
        m_watcher->removeWatchedService(name);
        if (m_clients.count(name) == 0) return;
        m_left.insert(name);
        DropIfLeft(name);
    });
}

TirOLEDataTransferService::~TirOLEDataTransferService()
{
    // The name goes first, so no later call comes here; the calls already
    // under way still reach the object and get an answer, not the bus's
    // error for an object that went.
    m_ending = true;
    m_bus.unregisterService(m_serviceName);
    QCoreApplication::sendPostedEvents(this);
    // Calls that wait in the hand-over refer to this object: they are answered now.
    m_handOver.ServePending();
    m_bus.unregisterObject(kAutomationPath);
}

TirOLEDataTransferService::Registered TirOLEDataTransferService::Register(NameHolding holding)
{
    if (!m_bus.registerVirtualObject(kAutomationPath, this)) return Registered::Failed;
    m_nameWatcher = std::make_unique<QDBusServiceWatcher>(m_serviceName, m_bus,
                                                          QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(m_nameWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                         const QString self = m_bus.baseService();
                         if (oldOwner == self && newOwner != self) m_replaced = true;
                     });
    // Qt's queue options cannot ask to replace an owner and to wait behind one
    // that does not allow it at once: the window program asks the bus itself.
    const uint flags = holding == NameHolding::Replaceable ? kAllowReplacement | kDoNotQueue : kReplaceExisting;
    const QDBusReply<uint> reply = m_bus.interface()->call("RequestName", m_serviceName, flags);
    if (!reply.isValid()) return Registered::Failed;
    switch (reply.value()) {
    case kPrimaryOwner:
    case kAlreadyOwner:
        return Registered::Owner;
    case kInQueue:
        return Registered::Queued;
    default:
        return Registered::Failed;
    }
}

bool TirOLEDataTransferService::InTransfer() const
{
    for (const auto& [name, client] : m_clients)
        if (client->InTransfer())
            return true;
    return false;
}

QString TirOLEDataTransferService::introspect(const QString&) const
{
    return QStringLiteral(
        "<interface name=\"KorProject.ITirOLEDataTransferSrv\">"
        "<method name=\"ProcessRequest\"><arg direction=\"in\" type=\"ay\"/><arg direction=\"out\" type=\"i\"/>"
        "<arg direction=\"out\" type=\"ay\"/></method>"
        "<method name=\"PutRequestPart\"><arg direction=\"in\" type=\"ay\"/><arg direction=\"out\" type=\"i\"/>"
        "</method>"
        "<method name=\"GetReplyPart\"><arg direction=\"out\" type=\"i\"/><arg direction=\"out\" type=\"ay\"/>"
        "</method>"
        "<method name=\"GetErrText\"><arg direction=\"in\" type=\"i\"/><arg direction=\"in\" type=\"n\"/>"
        "<arg direction=\"out\" type=\"s\"/></method>"
        "</interface>");
}

bool TirOLEDataTransferService::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    static const std::map<QString, QString> kSignatures = {
        {"ProcessRequest", "ay"}, {"PutRequestPart", "ay"}, {"GetReplyPart", ""}, {"GetErrText", "in"}};
    const auto known = kSignatures.find(message.member());
    if (message.type() != QDBusMessage::MethodCallMessage || known == kSignatures.end() ||
        known->second != message.signature() ||
        (!message.interface().isEmpty() && message.interface() != kAutomationInterface))
        return false;  // the bus answers with its own error
    if (RefusedBySize(message))
        return true;
    if (m_ending) {
        AnswerBusy(message);
        return true;
    }
    message.setDelayedReply(true);
    m_handOver.Post([this, message] { Answer(message); });
    return true;
}

// A part larger than any request is answered at once: it neither waits in the
// hand-over with its bytes nor is looked at. This runs on the GUI thread, as
// the hand-over does, and a caller has one call under way at a time.
bool TirOLEDataTransferService::RefusedBySize(const QDBusMessage& call)
{
    const QString& member = call.member();
    if ((member != "ProcessRequest" && member != "PutRequestPart") ||
        ITirOLEDataTransferSrv::MayFit(size_t(call.arguments().value(0).toByteArray().size())))
        return false;
    const int result = int(ClientOf(call.service()).Refuse());
    m_bus.send(call.createReply(member == "ProcessRequest" ? QList<QVariant>{result, QByteArray()}
                                                           : QList<QVariant>{result}));
    DropIfLeft(call.service());
    return true;
}

void TirOLEDataTransferService::AnswerBusy(const QDBusMessage& call)
{
    const QString& member = call.member();
    if (member == "GetErrText")
        return Answer(call);
    const int result = int(kProgramBusy);
    m_bus.send(call.createReply(member == "PutRequestPart" ? QList<QVariant>{result}
                                                           : QList<QVariant>{result, QByteArray()}));
}

ITirOLEDataTransferSrv& TirOLEDataTransferService::ClientOf(const QString& name)
{
    if (const auto found = m_clients.find(name); found != m_clients.end())
        return *found->second;
    auto& client = m_clients[name] = std::make_unique<ITirOLEDataTransferSrv>(m_handOver.Dispatcher(), m_budget);
    m_watcher->addWatchedService(name);
    // A caller that left before its call ran keeps no object after it.
    if (!m_bus.interface()->isServiceRegistered(name)) {
        m_watcher->removeWatchedService(name);
        m_left.insert(name);
    }
    return *client;
}

void TirOLEDataTransferService::DropIfLeft(const QString& name)
{
    const auto found = m_clients.find(name);
    if (m_left.count(name) == 0 || found == m_clients.end() || found->second->Running()) return;
    m_clients.erase(found);
    m_left.erase(name);
}

void TirOLEDataTransferService::Reply(const QDBusMessage& call, const QList<QVariant>& out)
{
    // Nobody waits for the answer of a caller that left.
    const QString name = call.service();
    if (m_left.count(name) == 0) m_bus.send(call.createReply(out));
    // From the program's loop: the caller's object may still be on the stack here.
    QMetaObject::invokeMethod(this, [this, name] { DropIfLeft(name); }, Qt::QueuedConnection);
}

void TirOLEDataTransferService::Answer(const QDBusMessage& call)
{
    const QList<QVariant> args = call.arguments();
    std::vector<uint8_t> reply;
    QByteArray holder;
    const QString& member = call.member();
    if (member == "GetErrText") {
        const QString text = plat::Cp1252ToQString(ErrTextForIndex(uint32_t(args[0].toInt()), args[1].toInt()));
        m_bus.send(call.createReply(QList<QVariant>{text}));
        return;
    }
    ITirOLEDataTransferSrv& client = ClientOf(call.service());
    if (member == "ProcessRequest") {
        client.ProcessRequest(BytesOf(args[0], holder), [this, call](uint32_t result, std::vector<uint8_t> part) {
            Reply(call, {int(result), ToByteArray(part)});
        });
    } else if (member == "PutRequestPart") {
        Reply(call, {int(client.PutRequestPart(BytesOf(args[0], holder)))});
    } else {
        const int result = int(client.GetReplyPart(reply));
        Reply(call, {result, ToByteArray(reply)});
    }
}

}  // namespace remote
