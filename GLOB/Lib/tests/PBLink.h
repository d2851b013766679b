#pragma once

// A Profibus device connection on a DP port of the simulated board, whose
// recorder slave is answered by the simulated recorder's Profibus face.

#include "COMM/ports/ProfiBusDPPort.h"
#include "Lib/connection/KorQDevPBConnection.h"
#include "SIM/dpboard/control/SimBoardLibraries.h"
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

class PBLink {
public:
    explicit PBLink(const std::vector<uint8_t>& slaveConfig = kOut12In32,
                    const char* portConfig = "ReadWriteDevices=5");
    ~PBLink();
    PBLink(const PBLink&) = delete;
    PBLink& operator=(const PBLink&) = delete;

    // The jobs the recorder saw since the last call.
    std::vector<sim::ProfibusJob> NewJobs();

    sim::SimDPLib board;
    sim::SimRecorder recorder;
    sim::RecorderProfibus face{recorder};
    std::unique_ptr<CProfiBusDPPort> port;
    CKorQDevPBConnection* conn = nullptr;  // ends with the link
    DWORD initResult = 0;

private:
    size_t m_seen = 0;
};

}  // namespace devtest
