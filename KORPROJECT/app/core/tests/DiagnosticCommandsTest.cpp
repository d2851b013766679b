/*
 * Checks which request each diagnostic command sends, how the project list's reply reaches the
 * log, and which help context a command leads to. A spy takes the place of the request handler: it
 * records handler and request bytes and answers with a prepared reply, so no device or project is
 * needed. Path512 and Join build the byte layouts that the requests and replies are compared with
 * or made of.
 */
#include "KORPROJECT/app/core/frame/DiagnosticCommands.h"
#include "KORPROJECT/app/core/frame/HelpFilter.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace korproject {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a path field of fixed size, filled up with zeros. The text must not be longer than 512
// bytes, as memcpy does not check it; at exactly 512 no closing zero would be left.
Bytes Path512(const char* text)
{
    Bytes field(512, 0);
    std::memcpy(field.data(), text, std::strlen(text));
    return field;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Call {
    RequestHandlerId handler;
    Bytes request;
};

// Copies each request's bytes, so they can be compared after the command has returned. The reply
// is appended to the output and the handler's result is 0.
std::vector<Call> RunWithSpy(uint32_t id, const Bytes& reply = {})
{
    std::vector<Call> calls;
    RunDiagnosticCommand(id, [&](RequestHandlerId handler, CGlbMem& request, CGlbMem& out) {
        calls.push_back({handler, Bytes(request.GetPtr(), request.GetPtr() + request.GetSize())});
        out.AddTail(reply.data(), uint32_t(reply.size()));
        return 0u;
    });
    return calls;
}

TEST(DiagnosticCommandsTest, EachCommandSendsItsFixedRequest)
{
    using H = RequestHandlerId;
    struct Case {
        uint32_t id;
        H handler;
        Bytes request;
    };
    // Numbers are sent with the low byte first, so {5, 0, 0, 0} is 5. An empty list means that the
    // handler is called with a request of no bytes.
    const Case cases[] = {
        {32825, H::kGetDevChannels, {5, 0, 0, 0}},
        {32827, H::kGetProjectList, {}},
        {32828, H::kOpenProject, {2, 0, 0, 0}},
        {32829, H::kCloseProject, {}},
        {32830, H::kAddProject, Path512("Ein neues Projekt")},
        {32831, H::kGetActualProject, {}},
        {32832, H::kSaveActualProject, Path512("Ein anderes Projekt.prj")},
        {32833, H::kStartDevMeasurement, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {32835, H::kGetDevState, {1, 0, 0, 0}},
        {32837, H::kRemoveProject, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsDiagnosticCommand(c.id)) << c.id;
        const std::vector<Call> calls = RunWithSpy(c.id);
        // Must stop the test on failure, as calls[0] is read next.
        ASSERT_EQ(calls.size(), 1u) << c.id;
        EXPECT_EQ(calls[0].handler, c.handler) << c.id;
        EXPECT_EQ(calls[0].request, c.request) << c.id;
    }
    // These ids are recognised as diagnostic commands, yet running them calls no handler.
    for (uint32_t id : {32823u, 32824u, 32834u}) {
        EXPECT_TRUE(IsDiagnosticCommand(id)) << id;
        EXPECT_TRUE(RunWithSpy(id).empty()) << id;
    }
    for (uint32_t id : {32822u, 32826u, 32836u, 32843u}) EXPECT_FALSE(IsDiagnosticCommand(id)) << id;
}

TEST(DiagnosticCommandsTest, ProjectListIsLoggedOneLinePerWholeEntry)
{
    plat::testing::TempDir tmp;
    const std::string log = tmp.File("KorQProject.log");
    zebutil::EnableLogOutput(1, log.c_str());
    Bytes unterminated(512, 'x');
    // An entry is a 4-byte number and a 512-byte path, 516 bytes together. The reply holds entries
    // 1 and 7 in full, then 3 bytes of a third, which are too few even for its number.
    const Bytes reply = Join({{1, 0, 0, 0}, Path512("/p/Netz.prj"), {7, 0, 0, 0}, unterminated, {9, 0, 0}});
    RunWithSpy(32827, reply);
    zebutil::DisableLogOutput();
    const std::string text = plat::testing::TempDir::Read(log);
    EXPECT_NE(text.find("1 /p/Netz.prj\r\n"), std::string::npos) << text;
    // A path without its zero ends with its field (the log line is cut at 512 characters).
    EXPECT_NE(text.find("\n7 " + std::string(500, 'x')), std::string::npos);
    EXPECT_EQ(text.find("\n9 "), std::string::npos) << "a partial entry is not read";
}

TEST(HelpFilterTest, ContextsAndCommandsWithoutHelp)
{
    struct Case {
        uint32_t tracking;
        std::optional<uint32_t> context;
    };
    // With nothing tracked (0) the context is 0x20000 plus the second argument, 128. A command
    // gives 0x10000 plus its id, so 0xDFFF becomes 0x1DFFF, but 32788 and 32789 lead to the
    // contexts of 32820 and 32822. The nullopt rows have no help.
    const Case cases[] = {
        {0, 0x20000 + 128},    {32793, 0x10000 + 32793}, {32788, 0x10000 + 32820}, {32789, 0x10000 + 32822},
        {32819, std::nullopt}, {32810, std::nullopt},    {57600, std::nullopt},      {0xFFFF, std::nullopt},
        {0xDFFF, 0x1DFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandHelpContext(c.tracking, 128), c.context) << c.tracking;
}

}  // namespace
}  // namespace korproject
