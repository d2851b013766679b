// korq-remote: sends remote requests to the project manager's automation
// object on the session bus, for scripts.
//   korq-remote request CODE [HEX...]   one packet; prints the result and the reply as hex
//   korq-remote errtext CODE [LANG]     the text of a result code
//   korq-remote projects | devices | open N | start [MODE] | stop | dir ID
//   korq-remote values ID CHANNEL FROM TO
// A failed result is printed with its text.
// Exit status: 0 for result 0, 1 for another result (busy or failed), 2 for
// usage or bus errors.

#include "KORPROJECT/remote/AutomationNames.h"
#include "KORPROJECT/remote/TransferParts.h"
#include "ReplyDecoders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using korqremote::Bytes;
using remote::ITirOLEDataTransferSrv;

namespace {

constexpr int kCallTimeoutMs = 300000;  // device commands block the call
constexpr uint8_t kTransaction = 1;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct BusError {
    std::string text;
};

void Usage(FILE* to = stderr)
{
    std::fputs("usage: korq-remote request CODE [HEX...] | errtext CODE [LANG] | projects | devices | open N |\n"
               "       start [MODE] | stop | dir ID | values ID CHANNEL FROM TO | --help | --version\n",
               to);
}

void Help()
{
    Usage(stdout);
    std::fputs("Sends a request to the running project manager over the session bus.\n"
               "  request CODE [HEX...]  one request packet with the data bytes given in hex; prints the reply in hex\n"
               "  errtext CODE [LANG]    the text of a result code (LANG: language id, 0 the program's own)\n"
               "  projects               the known projects, numbered for \"open\"\n"
               "  devices                the devices of the open project with their ids\n"
               "  open N                 opens project number N of \"projects\"\n"
               "  start [MODE]           starts the data transfer (appending to the newest data folder);\n"
               "                         MODE 2 first starts the recording on the devices that stopped it\n"
               "  stop                   stops the data transfer\n"
               "  dir ID                 the data directory of device ID: each file's channel and time span\n"
               "  values ID CHANNEL FROM TO\n"
               "                         the stored values of channel CHANNEL (a result-value id) of device ID\n"
               "                         between the times FROM and TO (seconds since 1970 UTC)\n"
               "Numbers are decimal or 0x-hexadecimal. Exit status: 0 done, 1 the request failed or was\n"
               "refused (its result and text are printed), 2 usage or bus error.\n",
               stdout);
}

// A decimal or 0x-hexadecimal number within [low, high].
std::optional<int64_t> Number(const std::string& text, int64_t low, int64_t high)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (error != std::errc() || end != last || value < low || value > high)
        return std::nullopt;
    return value;
}

void AddU16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void AddU32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

Bytes Packet(uint16_t code, const Bytes& data)
{
    Bytes packet;
    AddU16(packet, code);
    AddU16(packet, 0);
    AddU32(packet, uint32_t(data.size()));
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

QByteArray Part(bool last, const Bytes& packet, size_t at, size_t n)
{
    Bytes part = {kTransaction, uint8_t(last ? 1 : 0), 0, 0};
    AddU32(part, uint32_t(n));
    part.insert(part.end(), packet.begin() + qsizetype(at), packet.begin() + qsizetype(at + n));
    return QByteArray(reinterpret_cast<const char*>(part.data()), qsizetype(part.size()));
}

QList<QVariant> Call(QDBusConnection& bus, const char* method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(remote::kAutomationService, remote::kAutomationPath,
                                                       remote::kAutomationInterface, method);
    call.setArguments(args);
    QDBusPendingCall pending = bus.asyncCall(call, kCallTimeoutMs);
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw BusError{reply.errorMessage().toStdString()};
    return reply.arguments();
}

// Sends the packet in parts and collects the reply packet; the request's result.
uint32_t Transfer(QDBusConnection& bus, const Bytes& packet, Bytes& reply)
{
    const size_t maxPart = ITirOLEDataTransferSrv::kMaxPartData;
    size_t at = 0;
    for (; packet.size() - at > maxPart; at += maxPart)
        if (const int result = Call(bus, "PutRequestPart", {Part(false, packet, at, maxPart)}).at(0).toInt())
            return uint32_t(result);
    QList<QVariant> answer = Call(bus, "ProcessRequest", {Part(true, packet, at, packet.size() - at)});
    reply.clear();
    for (;;) {
        if (const int result = answer.at(0).toInt())
            return uint32_t(result);
        const QByteArray part = answer.at(1).toByteArray();
        if (part.size() < qsizetype(ITirOLEDataTransferSrv::kPartHeadSize))
            throw BusError{"reply part without its head"};
        reply.insert(reply.end(), part.begin() + ITirOLEDataTransferSrv::kPartHeadSize, part.end());
        if (part[1] != 0)
            return 0;
        answer = Call(bus, "GetReplyPart", {});
    }
}

void PrintLines(const std::vector<std::string>& lines)
{
    for (const auto& line : lines)
        std::printf("%s\n", line.c_str());
}

// The bytes of "0278 00" style arguments.
std::optional<Bytes> HexBytes(const std::vector<std::string>& args)
{
    Bytes out;
    for (const auto& arg : args) {
        if (arg.size() % 2)
            return std::nullopt;
        for (size_t k = 0; k < arg.size(); k += 2) {
            const auto byte = Number("0x" + arg.substr(k, 2), 0, 255);
            if (!byte)
                return std::nullopt;
            out.push_back(uint8_t(*byte));
        }
    }
    return out;
}

// A decoded form: its request and how its reply data are shown.
struct Form {
    uint16_t code;
    Bytes data;
    std::function<std::vector<std::string>(const Bytes&)> decode;
    std::function<bool(const Bytes&)> refused = nullptr;  // a reply that reports failure with result 0
};

// Names what is wrong with a call the usage does not allow.
void RefusalFor(const std::vector<std::string>& args)
{
    static const std::set<std::string> kCommands = {"request", "errtext", "projects", "devices", "open",
                                                    "start",   "stop",    "dir",      "values"};
    if (args.empty())
        std::fputs("korq-remote: no command given\n", stderr);
    else if (!kCommands.contains(args[0]))
        std::fprintf(stderr, "korq-remote: unknown %s \"%s\"\n", args[0].starts_with('-') ? "option" : "command",
                     args[0].c_str());
    else
        std::fprintf(stderr, "korq-remote: wrong arguments for \"%s\"\n", args[0].c_str());
}

// The form of the arguments; nothing on a usage error.
std::optional<Form> ParseForm(const std::vector<std::string>& a)
{
    const auto u32 = [](const std::string& s) { return Number(s, 0, 0xFFFFFFFF); };
    const std::string& verb = a[0];
    if (verb == "projects" && a.size() == 1)
        return Form{643, {}, korqremote::DecodeProjects};
    if (verb == "devices" && a.size() == 1)
        return Form{511, {}, korqremote::DecodeDevices};
    if (verb == "stop" && a.size() == 1)
        return Form{516, {}, nullptr};
    if (verb == "open" && a.size() == 2 && u32(a[1])) {
        Bytes data;
        AddU32(data, uint32_t(*u32(a[1])));
        return Form{641, data, korqremote::DecodeOpenStatus, korqremote::OpenRefused};
    }
    if (verb == "start" && a.size() <= 2) {
        const auto mode = a.size() == 2 ? Number(a[1], -32768, 32767) : std::optional<int64_t>(0);
        if (!mode)
            return std::nullopt;
        Bytes data;
        AddU16(data, uint16_t(*mode));
        return Form{515, data, nullptr};
    }
    if (verb == "dir" && a.size() == 2 && u32(a[1])) {
        Bytes data;
        AddU32(data, uint32_t(*u32(a[1])));
        return Form{517, data, korqremote::DecodeDirectory};
    }
    if (verb == "values" && a.size() == 5) {
        Bytes data;
        for (size_t k = 1; k < 5; ++k) {
            const auto value = u32(a[k]);
            if (!value)
                return std::nullopt;
            AddU32(data, uint32_t(*value));
        }
        return Form{518, data, korqremote::DecodeValues};
    }
    return std::nullopt;
}

// What the arguments ask for, checked before the bus is reached.
struct Plan {
    bool errtext = false;
    uint32_t errCode = 0;
    short language = 0;
    Form form;  // a request: raw when form.decode is empty and raw is set
    bool raw = false;
};

std::optional<Plan> ParsePlan(const std::vector<std::string>& a)
{
    if (a.empty())
        return std::nullopt;
    Plan plan;
    if (a[0] == "errtext") {
        const auto code = a.size() >= 2 ? Number(a[1], 0, 0xFFFFFFFF) : std::nullopt;
        const auto language = a.size() == 3 ? Number(a[2], -32768, 32767) : std::optional<int64_t>(0);
        if (a.size() > 3 || !code || !language)
            return std::nullopt;
        plan.errtext = true;
        plan.errCode = uint32_t(*code);
        plan.language = short(*language);
        return plan;
    }
    if (a[0] == "request") {
        const auto code = a.size() >= 2 ? Number(a[1], 0, 0xFFFF) : std::nullopt;
        const auto data = a.size() >= 2 ? HexBytes(std::vector<std::string>(a.begin() + 2, a.end())) : std::nullopt;
        if (!code || !data)
            return std::nullopt;
        plan.form = Form{uint16_t(*code), *data, nullptr};
        plan.raw = true;
        return plan;
    }
    auto form = ParseForm(a);
    if (!form)
        return std::nullopt;
    plan.form = std::move(*form);
    return plan;
}

// The result with its text, as the program words it.
void PrintResult(QDBusConnection& bus, uint32_t result)
{
    if (result == 0) {
        std::printf("result 0\n");
        return;
    }
    const QList<QVariant> text = Call(bus, "GetErrText", {int(result), QVariant::fromValue(short(0))});
    std::printf("result 0x%X: %s\n", unsigned(result), text.at(0).toString().toUtf8().constData());
}

int Run(QDBusConnection& bus, const Plan& plan)
{
    if (plan.errtext) {
        const QList<QVariant> text = Call(bus, "GetErrText", {int(plan.errCode), QVariant::fromValue(plan.language)});
        std::printf("%s\n", text.at(0).toString().toUtf8().constData());
        return 0;
    }
    const Form& form = plan.form;
    Bytes reply;
    const uint32_t result = Transfer(bus, Packet(form.code, form.data), reply);
    if (plan.raw) {
        PrintResult(bus, result);
        PrintLines(korqremote::HexLines(reply));
        return result == 0 ? 0 : kExitFailed;
    }
    if (result != 0 || !form.decode) {
        PrintResult(bus, result);
        return result == 0 ? 0 : kExitFailed;
    }
    const Bytes data = korqremote::ReplyData(reply);
    PrintLines(form.decode(data));
    return form.refused && form.refused(data) ? kExitFailed : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Asked for help or a wrong call: answered without the bus.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Help();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("korq-remote %s\n", ZEB_VERSION);
        return 0;
    }
    const std::optional<Plan> plan = ParsePlan(args);
    if (!plan) {
        RefusalFor(args);
        Usage();
        return kExitUsage;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "korq-remote: no session bus: %s\n", bus.lastError().message().toUtf8().constData());
        return kExitUsage;
    }
    try {
        return Run(bus, *plan);
    } catch (const BusError& error) {
        std::fprintf(stderr, "korq-remote: %s\n", error.text.c_str());
        return kExitUsage;
    }
}
