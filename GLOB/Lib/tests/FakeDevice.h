#pragma once

// A device that has only its connection, with parameter texts of its own and
// a record of what it was given.

#include "Lib/connection/DeviceAccess.h"

#include <string>
#include <vector>

namespace devtest {

class FakeDevice : public CKorDeviceAccess {
public:
    explicit FakeDevice(CKorQDevConnection* conn) : m_conn(conn) {}
    ~FakeDevice() override = default;
    CKorQDevConnection* GetConnection() override { return m_conn; }
    CConnectionCfg* GetConnectionCfg() override { return nullptr; }
    uint32_t ExecuteCommand(CommCmdTp, bool, CGlbMem*) override { return 0; }
    std::string GetPassword() override { return password; }
    // Written as the INI writer does: a new file renamed over the old.
    uint32_t MakeASCIIParams(CFile& file) override { return Replace(file, asciiText); }
    uint32_t ReadASCIIParams(CFile& file) override { return Record(file, asciiRead); }
    uint32_t MakeCommParams(CFile& file) override { return Replace(file, commText); }
    uint32_t ReadCommParams(CFile& file) override { return Record(file, commRead); }
    void DeleteChannelList() override { ++channelListsDeleted; }
    int GetCommType() override { return 2; }
    int GetBaudrate() override { return 115200; }

    std::string password = "30571946";
    std::string asciiText = "[NetworkParameter]\r\nType=2\r\n";
    std::string commText = "[Settings]\r\nBaudrate=115200\r\n";
    std::vector<std::string> asciiRead, commRead;  // the texts read, whole
    std::vector<std::string> filesSeen;            // every path given
    int channelListsDeleted = 0;

private:
    uint32_t Replace(CFile& file, const std::string& text);
    uint32_t Record(CFile& file, std::vector<std::string>& texts);

    CKorQDevConnection* m_conn;
};

}  // namespace devtest
