// The commands that take a time: set the clock, start at a time, measure in an interval.

#include "Lib/commands/CommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/TextBuffer.h"
#include "Lib/commands/TimeRecord.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/dialogs/SendTimeDlg.h"
#include "Lib/dialogs/StartEndTimeDlg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "WVS/memory/GlbMem.h"

using namespace korqdev;

// The dialog object serves both modes: shown to the user, or, when silent, only used to send the
// time read from the text.
uint32_t CCommCmdInterface::SetDeviceTime(bool silent, CGlbMem* text)
{
    CSendTimeDlg dlg(m_pDevice);
    return SetTimeWith(dlg, silent, text);
}

uint32_t CCommCmdInterface::SetTimeWith(CSendTimeDlg& dlg, bool silent, CGlbMem* text)
{
    // A silent call takes its time from the text, which is dereferenced below; without one it
    // succeeds and sends nothing.
    if (silent && !text)
        return comm::kOk;
    if (!silent) {
        std::time_t sent = 0;
        bool chosen = false;
        const uint32_t reached =
            ShowDialogOfDevice([&] { chosen = dlg.DoModal() == CModalDialog::kIdOk && dlg.GetTimeSent(sent); });
        // A cancelled dialog returns kOk with the text unchanged, since reached is kOk then; only
        // a failure to show the dialog comes back as an error.
        if (reached != comm::kOk || !chosen)
            return reached;
        return AppendText(text, TimeText(kTimeToSet, sent)) ? comm::kOk : comm::kOutOfMemory;
    }
    std::time_t time = 0;
    TimeRecord record;
    uint32_t read = ReadSetTime(*text, time);
    // The record is made only for its year check: a year such as 2085 ends here with
    // kInvalidArgument, before Framed begins. SendTime gets the plain time.
    if (read == comm::kOk)
        read = MakeTimeRecord(time, record);
    if (read != comm::kOk)
        return read;  // nothing opened, nothing sent
    return Framed([&] { return dlg.SendTime(time, false); });
}

uint32_t CCommCmdInterface::StartTimeOf(bool silent, CGlbMem* text, std::time_t& start)
{
    // Needs a text when silent; StartMeasuringAtTime has returned already if there is none.
    if (silent)
        return ReadStartTime(*text, start);
    CStartTimeDlg dlg;
    // A cancelled dialog is an error here, unlike in IntervalOf, which reports kOk and clears
    // chosen.
    if (dlg.DoModal() != CModalDialog::kIdOk || !dlg.GetStartTime(start))
        return kNoStartTime;
    return AppendText(text, TimeText(kTimeToStart, start)) ? comm::kOk : comm::kOutOfMemory;
}

uint32_t CCommCmdInterface::IntervalOf(bool silent, CGlbMem* text, std::time_t& start, std::time_t& stop,
                                       bool& chosen)
{
    // Stays true when a silent text cannot be read, so that failure shows in the result alone.
    chosen = true;
    if (silent)
        return ReadInterval(*text, start, stop);
    CStartEndTimeDlg dlg;
    if (dlg.DoModal() != CModalDialog::kIdOk || !dlg.GetStartEndTime(start, stop)) {
        chosen = false;
        return comm::kOk;
    }
    return AppendText(text, TimeText(kTimeToStartInterval, start) + TimeText(kTimeToStopInterval, stop))
               ? comm::kOk
               : comm::kOutOfMemory;
}

uint32_t CCommCmdInterface::StartMeasuringAtTime(bool silent, CGlbMem* text)
{
    if (silent && !text)
        return comm::kOk;
    std::time_t start = 0;
    // The time is settled before InTurn, so a cancelled dialog or an unreadable text leaves the
    // device unopened.
    const uint32_t result = StartTimeOf(silent, text, start);
    if (result != comm::kOk)
        return result;
    return InTurn([&] {
        const uint32_t opened = Open(true);
        return opened == comm::kOk ? StartAt(start, nullptr) : opened;
    });
}

uint32_t CCommCmdInterface::StartMeasuringInInterval(bool silent, CGlbMem* text)
{
    if (silent && !text)
        return comm::kOk;
    std::time_t start = 0, stop = 0;
    bool chosen = false;
    const uint32_t result = IntervalOf(silent, text, start, stop, chosen);
    if (result != comm::kOk || !chosen)
        return result;  // without an interval the user chose nothing
    return InTurn([&] {
        const uint32_t opened = Open(true);
        return opened == comm::kOk ? StartAt(start, &stop) : opened;
    });
}

// Checks the times first, then logs in, starts and logs out. A null stop means a start without an
// end.
uint32_t CCommCmdInterface::StartAt(std::time_t start, const std::time_t* stop)
{
    TimeRecord record;
    uint32_t result = MakeTimeRecord(start, record);
    if (result != comm::kOk)
        return result;
    int32_t minutes = 0;
    if (stop && (result = IntervalMinutes(start, *stop, minutes)) != comm::kOk)
        return result;  // refused before the login
    result = Login(true);
    if (result != comm::kOk)
        return result;
    const DWORD interval = DWORD(minutes);
    CKorQDevConnection* conn = Connection();
    // Without a stop the connection gets a null pointer rather than an interval of 0 minutes. A
    // missing connection gives kNotSupported, and the logout below still runs.
    result = conn ? conn->StartMeasuring(record.StartTime(), stop ? &interval : nullptr) : kNotSupported;
    // Its result is dropped so that the caller gets the result of the start.
    Logout(true);
    return result;
}
