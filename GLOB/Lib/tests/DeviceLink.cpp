/*
 * Builds the serial link the device tests share: a simulated recorder answers on the master end of
 * a pseudo-terminal, while the port and the connection under test use the slave end. The recorder
 * starts before the port opens, and teardown runs the other way round, connection first.
 */
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"

namespace devtest {

sim::RecorderConfig RecorderAt3()
{
    sim::RecorderConfig config;
    config.address = 3;
    config.channels = {{400, 0}, {401, 2}};
    config.blockSize = 216;  // whole records, within the PC's smallest block
    return config;
}

DeviceLink::DeviceLink(sim::RecorderConfig config, sim::RecorderFaults faults) : recorder(config, faults)
{
    recorder.Start(pty.Master());
    EXPECT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), comm::kOk);
    EXPECT_EQ(port.Open(nullptr), comm::kOk);
    conn = new CKorQDevSerialConnection();
    EXPECT_EQ(conn->Init(&port, 97, config.address, -1), comm::kOk);
    port.AddConn(conn);
}

DeviceLink::~DeviceLink()
{
    // A test that ends the connection itself must set conn to null, or it would be destroyed
    // twice.
    if (conn)
        conn->Destroy();
    port.Close();
    recorder.Stop();
}

std::vector<std::string> DeviceLink::NewRequests()
{
    const std::vector<std::string> all = recorder.Requests();
    // m_seen counts the requests already handed out, so the copy starts behind them; this relies
    // on the recorder's list only growing.
    std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(m_seen), all.end());
    m_seen = all.size();
    return fresh;
}

}  // namespace devtest
