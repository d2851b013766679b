#pragma once

#include "SIM/peer/LineServer.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// How the secondary station answers one request.
enum class VdewAnswer {
    Normal,          // by the request's function code
    SingleChar,      // 0xE5 whatever came
    Busy,            // function code 1, DFC clear
    BusyDfc,         // function code 1, DFC set
    NotFunctioning,  // function code 14, DFC set
    NotImplemented,  // function code 15
    Primary,         // the normal answer with the PRM bit set
    BadSum,          // the normal answer with a wrong checksum
};

struct VdewRequest {
    uint8_t control = 0;
    uint8_t address = 0;
    std::string userData;
};

// An IEC 60870-5 FT 1.2 secondary station on one line. Normal answers: the
// single character to reset (0) and send/confirm (3), nothing to send/no reply
// (4), status of link (11) to 9, user data (8) to 10 and 11, and 15 to the rest.
class VdewPeer {
public:
    VdewPeer(uint8_t address, std::string classData) : m_address(address), m_classData(std::move(classData)) {}
    ~VdewPeer() { Stop(); }
    VdewPeer(const VdewPeer&) = delete;
    VdewPeer& operator=(const VdewPeer&) = delete;

    void Start(int fd) { m_server.Start(fd, Handler()); }
    void Stop() { m_server.Stop(); }
    LineHandler Handler();

    // The next requests are answered so, one each, then normally again.
    void Script(const std::vector<VdewAnswer>& answers);
    std::vector<VdewRequest> Requests();

    // Frames as the station writes them.
    static std::string FixedFrame(uint8_t control, uint8_t address);
    static std::string VariableFrame(uint8_t control, uint8_t address, const std::string& userData);

private:
    bool Take(Line& line, std::string& pending, const char* bytes, size_t n);
    std::string AnswerTo(const VdewRequest& request, VdewAnswer how) const;

    const uint8_t m_address;
    const std::string m_classData;
    std::mutex m_lock;  // guards the script and the request log
    std::deque<VdewAnswer> m_script;
    std::vector<VdewRequest> m_requests;
    LineServer m_server;
};

}  // namespace sim
