#pragma once

#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "ProfiBusSim.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusDPPort.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

namespace commtest {

constexpr uint8_t kRecorder = 5;
// 8 output bytes; 16 + 8 input bytes.
const std::vector<uint8_t> kRecorderConfig = {0x27, 0x57, 0x17};

// DP ports on the simulated board 1, which has a recorder slave at 5.
class DPPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.set_bus(1, 2, 93750);  // one second of idle time
        sim.AddSlave(kRecorder, kRecorderConfig);
    }
    void TearDown() override
    {
        ports.clear();
        CProfiBusDPPort::ReleaseAPI();
        CProfiBusDPPort::UseBoardLibrary(nullptr);
    }

    CProfiBusDPPort* MakePort(const char* config, DWORD expected = comm::kOk)
    {
        ports.push_back(std::make_unique<CProfiBusDPPort>());
        EXPECT_EQ(ports.back()->Init(config), expected) << config;
        return ports.back().get();
    }
    CProfiBusDPPort* OpenPort(const char* config)
    {
        CProfiBusDPPort* port = MakePort(config);
        EXPECT_EQ(port->Open(nullptr), comm::kOk);
        return port;
    }
    static TestConnection* Connect(CPort* port, int slave)
    {
        auto* conn = new TestConnection;
        EXPECT_EQ(conn->Init(port, DWORD(98), slave, slave), comm::kOk);
        port->AddConn(conn);
        return conn;
    }

    // A job's record outlives the ports, which may still run the job.
    AsyncJob& NewJob() { return jobs.emplace_back(); }

    SimDPLib sim;
    std::list<AsyncJob> jobs;
    std::vector<std::unique_ptr<CProfiBusDPPort>> ports;
};

}  // namespace commtest
