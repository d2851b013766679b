#pragma once

#include "Lib/commands/CommCmdInterface.h"
#include "Lib/commands/RemoteCommand.h"

class CReDirConnectionCfg;
class CRedirConnection;

// A device of the main program on another PC: most commands become requests
// that run the same command there, silently, with the same text.
class ZEB_EXPORT CRedirectorCommCmdInterface : public CCommCmdInterface {
public:
    static constexpr uint32_t kRequestTimeoutMs = 50000;

    using CCommCmdInterface::CCommCmdInterface;

    bool CanExecuteCommand(CommCmdTp command) override;
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceRedirector; }
    uint32_t Open(bool silent) override;
    uint32_t Close(bool silent) override;
    uint32_t Login(bool silent) override;
    uint32_t Logout(bool silent) override;
    uint32_t StartMeasuring(bool silent) override;
    uint32_t StartMeasuringAtTime(bool silent, CGlbMem* text) override;
    uint32_t StartMeasuringInInterval(bool silent, CGlbMem* text) override;
    uint32_t StopMeasuring(bool silent) override;
    uint32_t StopMeasuringAndClear(bool silent) override;
    uint32_t SendDeviceParams(bool silent, CGlbMem* text) override;
    uint32_t ReceiveDeviceParams(bool silent, CGlbMem* text) override;
    uint32_t SetDeviceTime(bool silent, CGlbMem* text) override;
    uint32_t ReadIdentification(bool silent, CGlbMem* text) override;
    uint32_t SendFirmware(bool silent, CGlbMem* text) override;
    uint32_t ReadDeviceState(bool silent, CGlbMem* text) override;
    uint32_t RestartDevice(bool silent) override;

    // One request 551 for the command and its text; the reply's payload is
    // appended to reply when given. The request's result.
    uint32_t SendRemoteCommand(CommCmdTp command, const CGlbMem* text, CGlbMem* reply);
    uint32_t RemoteStopTransmission();   // request 516
    uint32_t RemoteStartTransmission();  // request 515

    // How long a request waits for its reply; tests lower it.
    static void SetRequestTimeoutMs(uint32_t ms);

private:
    CReDirConnectionCfg* Configuration();
    CRedirConnection* RedirConnection();
    // One job on the redirector connection; the reply's payload to reply.
    uint32_t SendRequest(const CGlbMem& request, CGlbMem* reply);
    // Remote open, then the command with its text: 0x40006 without a reply
    // payload, else the remote result when not 0, else the request's.
    uint32_t RemotePair(CommCmdTp command, const std::string* text, korqdev::RemoteCommandReply& reply);
    uint32_t RemotePair(CommCmdTp command);
    // Commands 7 and 8 once their times are known: remote open (its failure
    // is the result), then the command with the times formatted anew.
    uint32_t RemoteStart(CommCmdTp command, const std::string& text);
    // Request 515 or 516 alone.
    uint32_t Transmission(bool start);
};
