#pragma once

#include "Lib/connection/DeviceTurn.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CFile;
class CGlbMem;
class CConnectionCfg;
class CKorQDevConnection;

// The device commands; the numbers travel in remote requests.
enum CommCmdTp : uint32_t {
    cmdOpen = 1,
    cmdClose = 2,
    cmdSendDevicePar = 3,
    cmdReceiveDevicePar = 4,
    cmdSetTime = 5,
    cmdStartMeasuring = 6,
    cmdStartAtTime = 7,
    cmdStartInInterval = 8,
    cmdStopMeasuring = 9,
    cmdStopAndClear = 10,
    cmdMeasuredValues = 11,
    cmdCalibrate = 12,
    cmdBusAddress = 13,
    cmdIdentification = 14,
    cmdSendFirmware = 15,
    cmdSendCommPar = 16,
    cmdReceiveCommPar = 17,
    cmdLogin = 18,
    cmdLogout = 19,
    cmdDeviceState = 20,
    cmdRestart = 21,
    cmdRemoteStopTransmission = 1000,
    cmdRemoteStartTransmission = 1001,
};

// What the device connections, commands and dialogs call on a device; the
// device class implements it.
class CKorDeviceAccess {
public:
    CKorDeviceAccess(const CKorDeviceAccess&) = delete;
    CKorDeviceAccess& operator=(const CKorDeviceAccess&) = delete;

    // Made through the configuration on first use; null without one.
    virtual CKorQDevConnection* GetConnection() = 0;
    virtual CConnectionCfg* GetConnectionCfg() = 0;
    virtual uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) = 0;
    // One exchange of a command's dialog with the recorder, framed and in the
    // device's turn as a command's; the dialog holds no turn while it waits
    // for the user. The step alone where nothing else talks to the device.
    virtual uint32_t Exchange(const std::function<uint32_t()>& step) { return step(); }
    virtual std::string GetPassword() = 0;
    virtual uint32_t MakeASCIIParams(CFile& file) = 0;
    virtual uint32_t ReadASCIIParams(CFile& file) = 0;
    virtual uint32_t MakeCommParams(CFile& file) = 0;
    virtual uint32_t ReadCommParams(CFile& file) = 0;
    virtual void DeleteChannelList() = 0;
    virtual int GetCommType() = 0;
    virtual int GetBaudrate() = 0;
    // The recorder took the device's communication settings: the PC's side
    // follows them from its next open. Nothing to follow by default.
    virtual void FollowSentCommParams() {}
    // How a run of the automatic transfer ended: 0, or the failure that ended
    // it. Called on the transfer thread.
    virtual void TransferEnded(uint32_t) {}
    // Whose exchange with the recorder runs now.
    DeviceTurn& Turn() { return *m_turn; }
    // A share of it for an exchange's thread, which a stop may give up and
    // which then outlives the device.
    std::shared_ptr<DeviceTurn> TurnShare() { return m_turn; }

protected:
    CKorDeviceAccess() = default;
    virtual ~CKorDeviceAccess() = default;

private:
    const std::shared_ptr<DeviceTurn> m_turn = std::make_shared<DeviceTurn>();
};
