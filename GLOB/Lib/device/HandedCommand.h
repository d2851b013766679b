#pragma once

#include "Lib/connection/DeviceAccess.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <memory>

class CCongreteCommCmdInterface;
class CGlbMem;
class KorDevice;
class KorQStatus;

namespace korqdev {

// A silent device command for a thread beside the GUI thread, which reads,
// paints and frees the device model meanwhile. Made on the GUI thread, it
// copies what the command reads from the device (password, kinds, baud rate,
// the text it sends) and makes the device's connection there; the thread
// talks to the recorder with these alone, in the device's turn, and keeps
// what the command would change in the device (the parameter or settings
// text it took, the channel lists, the connection's release). Apply makes
// those changes on the GUI thread once the thread is done.
class ZEB_EXPORT HandedCommand {
public:
    // On the GUI thread.
    HandedCommand(KorDevice& device, CommCmdTp command);
    ~HandedCommand();
    HandedCommand(const HandedCommand&) = delete;
    HandedCommand& operator=(const HandedCommand&) = delete;

    CommCmdTp Command() const { return m_command; }
    // Which device it was made from: for telling devices apart, never to be used.
    const KorDevice* Origin() const { return m_origin; }

    // On the exchange's thread: the command, silently, as the device's
    // ExecuteCommand runs it; 0x4000D (the job is running) when the device's
    // turn did not come.
    uint32_t Execute(CGlbMem* text);
    // The recorder's status as the device's GetLastStatus reads it.
    uint32_t GetLastStatus(KorQStatus** status);

    // On the GUI thread once the thread is done: whether the command left
    // changes for the device.
    bool HasChanges();
    // On the GUI thread, with the device found again: the changes, in the
    // order the command made them, once, in the device's turn. False, with
    // the changes kept, while any exchange (a transfer's run, a command on
    // this thread too) holds the turn: nothing is changed under it. Dropped
    // (and logged) while a call still runs, as for an exchange given up at
    // the program's end.
    bool Apply(KorDevice& device);

private:
    class Copy;
    template <class Call>
    uint32_t InTurn(const Call& call);

    const CommCmdTp m_command;
    const KorDevice* const m_origin;
    const std::shared_ptr<DeviceTurn> m_turn;  // the device's, also for a thread given up
    std::unique_ptr<Copy> m_copy;
    std::unique_ptr<CCongreteCommCmdInterface> m_interface;  // works on the copy
};

}  // namespace korqdev
