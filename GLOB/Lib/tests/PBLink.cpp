/*
 * Sets up a simulated DP board with one recorder slave, then a port and a connection on top of it,
 * and takes them down connection first, API last. Jobs the slave receives collect in face, from
 * which NewJobs hands out the part not yet returned.
 */
#include "PBLink.h"

#include "COMM/core/CommResults.h"

#include <gtest/gtest.h>

namespace devtest {

namespace {

sim::RecorderConfig ProfibusRecorder()
{
    sim::RecorderConfig config;
    config.address = kSlave;
    config.channels = {{402, 0}, {403, 1}};
    config.files[1] = "[Device]\r\nName=Profibus recorder\r\n";
    return config;
}

}  // namespace

PBLink::PBLink(const std::vector<uint8_t>& slaveConfig, const char* portConfig) : recorder(ProfibusRecorder())
{
    board.set_bus(1, 2, 93750);  // one second of idle time
    board.add_slave(1, kSlave, 0x0815, slaveConfig.data(), slaveConfig.size());
    board.set_recorder(1, kSlave, &sim::RecorderProfibus::Answer, &face);
    port = std::make_unique<CProfiBusDPPort>();
    EXPECT_EQ(port->Init(portConfig), comm::kOk);
    EXPECT_EQ(port->Open(nullptr), comm::kOk);
    conn = new CKorQDevPBConnection();
    // The result is kept instead of checked, so a test can pass a configuration that Init refuses;
    // the connection joins the port either way.
    initResult = conn->Init(port.get(), DWORD(98), kSlave, -1);
    port->AddConn(conn);
}

PBLink::~PBLink()
{
    conn->Destroy();
    port->Close();
    port.reset();
    CProfiBusDPPort::ReleaseAPI();
}

std::vector<sim::ProfibusJob> PBLink::NewJobs()
{
    const std::vector<sim::ProfibusJob> all = face.Jobs();
    // With 5 jobs returned earlier and 7 collected now, the last 2 come back; a repeat call gives
    // an empty list.
    std::vector<sim::ProfibusJob> fresh(all.begin() + std::ptrdiff_t(m_seen), all.end());
    m_seen = all.size();
    return fresh;
}

}  // namespace devtest
