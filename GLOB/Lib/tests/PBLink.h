#pragma once

// A Profibus device connection on a DP port of the simulated board, whose
// recorder slave is answered by the simulated recorder's Profibus face.

#include "COMM/ports/ProfiBusDPPort.h"
#include "Lib/connection/KorQDevPBConnection.h"
#include "PLATFORM/system/Library.h"
#include "SIM/dpboard/SimDPControl.h"
#include "SIM/recorder/RecorderProfibus.h"
#include "SIM/recorder/SimRecorder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace devtest {

constexpr uint8_t kSlave = 5;
// DP configurations of the recorder slave: output bytes, input bytes.
const std::vector<uint8_t> kOut12In32 = {0x2B, 0x5F};
const std::vector<uint8_t> kOut4In32 = {0x23, 0x5F};

// The simulated board library, as the port loads it, set up through its control entries.
struct SimBoard {
    SimBoard();
    ~SimBoard();

    plat::Library library;
    simdp_clear_function* clear = nullptr;
    simdp_set_bus_function* set_bus = nullptr;
    simdp_add_slave_function* add_slave = nullptr;
    simdp_set_recorder_function* set_recorder = nullptr;
};

class PBLink {
public:
    explicit PBLink(const std::vector<uint8_t>& slaveConfig = kOut12In32,
                    const char* portConfig = "ReadWriteDevices=5");
    ~PBLink();
    PBLink(const PBLink&) = delete;
    PBLink& operator=(const PBLink&) = delete;

    // The jobs the recorder saw since the last call.
    std::vector<sim::ProfibusJob> NewJobs();

    SimBoard board;
    sim::SimRecorder recorder;
    sim::RecorderProfibus face{recorder};
    std::unique_ptr<CProfiBusDPPort> port;
    CKorQDevPBConnection* conn = nullptr;  // ends with the link
    DWORD initResult = 0;

private:
    size_t m_seen = 0;
};

}  // namespace devtest
