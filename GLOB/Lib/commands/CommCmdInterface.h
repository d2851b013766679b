#pragma once

#include "Lib/connection/DeviceAccess.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CDeviceStateDlg;
class CGlbMem;
class CReadIdentificationDlg;
class CSendTimeDlg;
class CKorQDevConnection;
class KorQStatus;

// Kinds of comm-command interface; GetInterfaceType answers one.
enum CommCmdInterfaceTp : uint32_t {
    CommCmdInterfaceNone = 0,
    CommCmdInterfaceSerial = 1,
    CommCmdInterfaceProfibusDP = 2,
    CommCmdInterfaceModem = 3,
    CommCmdInterfaceRedirector = 4,
    CommCmdInterfaceFixedSerial = 5,
};

// The device commands, each once as the fixed sequence open, login telegram,
// the command, logout telegram, through the device's connection and the
// command dialogs. A command runs silently (parameters from the command
// parameter text, text results appended to it, no window) or with the user
// interface (what the user chose appended as parameter text). A command
// leaves the connection open; closing is a command of its own. The kinds of
// connection decide which commands exist and how the connection opens.
class ZEB_EXPORT CCommCmdInterface {
public:
    explicit CCommCmdInterface(CKorDeviceAccess* device) : m_pDevice(device) {}
    virtual ~CCommCmdInterface() = default;
    CCommCmdInterface(const CCommCmdInterface&) = delete;
    CCommCmdInterface& operator=(const CCommCmdInterface&) = delete;

    virtual bool CanExecuteCommand(CommCmdTp command) = 0;
    virtual uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) = 0;
    virtual CommCmdInterfaceTp GetInterfaceType() = 0;
    virtual uint32_t GetLastStatus(KorQStatus** out);
    virtual uint32_t Open(bool silent) = 0;
    virtual uint32_t Close(bool silent) = 0;
    virtual uint32_t StartMeasuring(bool silent);
    virtual uint32_t StartMeasuringAtTime(bool silent, CGlbMem* text);
    virtual uint32_t StartMeasuringInInterval(bool silent, CGlbMem* text);
    virtual uint32_t StopMeasuring(bool silent);
    virtual uint32_t StopMeasuringAndClear(bool silent);
    virtual uint32_t SendDeviceParams(bool silent, CGlbMem* text);
    virtual uint32_t ReceiveDeviceParams(bool silent, CGlbMem* text);
    virtual uint32_t SetDeviceTime(bool silent, CGlbMem* text);
    virtual uint32_t ShowMeasuredValues(bool silent);
    virtual uint32_t CalibrateDevice(bool silent);
    virtual uint32_t SetBusAddress(bool silent);
    virtual uint32_t ReadIdentification(bool silent, CGlbMem* text);
    virtual uint32_t SendFirmware(bool silent, CGlbMem* text);
    virtual uint32_t Login(bool silent);
    virtual uint32_t Logout(bool silent);
    virtual uint32_t SendCommParams(bool silent);
    virtual uint32_t ReceiveCommParams(bool silent);
    virtual uint32_t ReadDeviceState(bool silent, CGlbMem* text);
    virtual uint32_t RestartDevice(bool silent);
    // One exchange of a command's dialog: the step framed by open, login and
    // logout in the device's turn, which the dialog does not hold while it
    // waits for the user; 0x4000D when the turn did not come.
    virtual uint32_t Exchange(const std::function<uint32_t()>& step);
    // Whether the command asks the user before it talks to the recorder or
    // in between: it then takes the device's turn for each of its exchanges
    // only, else the caller holds the turn for the whole command.
    static bool AsksFirst(CommCmdTp command, bool silent);

    CKorDeviceAccess* GetDevice() const { return m_pDevice; }

protected:
    // The operation of a command value 1 to 21, for the kinds' ExecuteCommand;
    // 0x4000A for other values, and off the user-interface thread for a
    // command that would show a window there.
    uint32_t RunCommand(CommCmdTp command, bool silent, CGlbMem* text);
    // RunCommand for the values the kind runs, 0x4000A for the others.
    uint32_t RunOfKind(CommCmdTp command, bool silent, CGlbMem* text);
    // The kind's open and close through the device's configuration: 0x4000A
    // without a connection or configuration.
    uint32_t OpenConfiguration();
    uint32_t CloseConfiguration();
    // The step in the device's turn; 0x4000D when the turn did not come.
    uint32_t InTurn(const std::function<uint32_t()>& step);
    // Open, login, the step on the connection, logout (its result dropped),
    // in the device's turn: the step's result, or that of a failed open or
    // login.
    uint32_t Framed(const std::function<uint32_t(CKorQDevConnection&)>& step);
    // Open and login around a step that does not need the connection.
    uint32_t Framed(const std::function<uint32_t()>& step);
    // A dialog that talks to the recorder opens once an empty Framed went
    // through; its own exchanges are Exchange calls.
    uint32_t ShowDialogOfDevice(const std::function<void()>& show);
    // The device's connection; null without one.
    CKorQDevConnection* Connection();

    // The parts the redirector shares with the local sequences.
    // The parameter text to send: the caller's, else (also for an empty
    // buffer) the device model's. 0x40012 for a caller's text without a key.
    uint32_t ParamsToSend(CGlbMem* text, std::string& bytes);
    // A parameter text into the device model, whose channel lists then
    // follow; 0x40012, and the model untouched, for a text without a key.
    uint32_t TakeParams(const std::string& bytes);
    // Received parameters to the device model (after the question when not
    // silent) and appended to the text; 0x40012, asking nothing, for a text
    // without a key.
    uint32_t TakeReceivedParams(bool silent, CGlbMem* text, const std::string& bytes);
    // The start time of command 7: read from the text when silent, else
    // chosen in its dialog and appended. 0x40010 when the dialog gives none.
    uint32_t StartTimeOf(bool silent, CGlbMem* text, std::time_t& start);
    // Start and stop of command 8 likewise; chosen false when the user took
    // none, which ends the command with 0.
    uint32_t IntervalOf(bool silent, CGlbMem* text, std::time_t& start, std::time_t& stop, bool& chosen);
    // The framed sequences of commands 5, 14 and 20 with the dialog of the kind.
    uint32_t SetTimeWith(CSendTimeDlg& dlg, bool silent, CGlbMem* text);
    uint32_t IdentifyWith(CReadIdentificationDlg& dlg, bool silent, CGlbMem* text);
    uint32_t StateWith(CDeviceStateDlg& dlg, bool silent, CGlbMem* text);

    CKorDeviceAccess* m_pDevice;

private:
    // One short telegram with a fresh completion record.
    uint32_t ShortTelegram(const std::string& payload);
    // The measuring start of a start time and, for an interval, its stop.
    uint32_t StartAt(std::time_t start, const std::time_t* stop);
};
