#pragma once

// A serial device connection on a pseudo-terminal with the simulated recorder
// on its other end.

#include "COMM/ports/SysSerialPort.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace devtest {

// The recorder at address 3 with two channels.
sim::RecorderConfig RecorderAt3();

class DeviceLink : public ::testing::Test {
protected:
    explicit DeviceLink(sim::RecorderConfig config = RecorderAt3(), sim::RecorderFaults faults = {});
    ~DeviceLink() override;

    // Request payloads the recorder saw since the last call.
    std::vector<std::string> NewRequests();

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
    CSysSerialPort port;
    CKorQDevSerialConnection* conn = nullptr;  // ends with Destroy, or with the port

private:
    size_t m_seen = 0;
};

// A progress display that records what it was shown and cancels on request.
class ScriptedProgress : public CTransferProgress {
public:
    // Cancels once the position reached cancelAt (0: never).
    explicit ScriptedProgress(uint32_t cancelAt = 0) : m_cancelAt(cancelAt) {}
    void SetRange(uint32_t low, uint32_t high) override { m_high = high; (void)low; }
    void SetPos(uint32_t pos) override { m_pos = pos; }
    bool IsCanceled() override { return m_cancelAt && m_pos >= m_cancelAt; }
    uint32_t High() const { return m_high; }
    uint32_t Pos() const { return m_pos; }

private:
    uint32_t m_cancelAt;
    uint32_t m_high = 0;
    uint32_t m_pos = 0;
};

}  // namespace devtest
