#pragma once

// A device that has only its connection.

#include "Lib/connection/DeviceAccess.h"

namespace devtest {

class FakeDevice : public CKorDeviceAccess {
public:
    explicit FakeDevice(CKorQDevConnection* conn) : m_conn(conn) {}
    ~FakeDevice() override = default;
    CKorQDevConnection* GetConnection() override { return m_conn; }
    CConnectionCfg* GetConnectionCfg() override { return nullptr; }
    uint32_t ExecuteCommand(CommCmdTp, bool, CGlbMem*) override { return 0; }
    std::string GetPassword() override { return {}; }
    uint32_t MakeASCIIParams(CFile&) override { return 0; }
    uint32_t ReadASCIIParams(CFile&) override { return 0; }
    uint32_t MakeCommParams(CFile&) override { return 0; }
    uint32_t ReadCommParams(CFile&) override { return 0; }
    void DeleteChannelList() override {}
    int GetCommType() override { return 2; }
    int GetBaudrate() override { return 115200; }

private:
    CKorQDevConnection* m_conn;
};

}  // namespace devtest
