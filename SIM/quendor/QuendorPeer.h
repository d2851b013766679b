#pragma once

#include "SIM/peer/LineServer.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct QuendorPeerConfig {
    int variant = 16;                    // 16: CRC check, 17 and 18: 7-bit sum
    std::string answer = "QUENDOR OK";   // the data of a good answer
    bool lengthField = false;            // answers carry a length field; their data may hold ETX
};

// A Quendor fault recorder on one line: takes STX ... ETX requests and answers
// each with the next scripted answer, or with a good telegram.
class QuendorPeer {
public:
    explicit QuendorPeer(QuendorPeerConfig config) : m_config(std::move(config)) {}
    ~QuendorPeer() { Stop(); }
    QuendorPeer(const QuendorPeer&) = delete;
    QuendorPeer& operator=(const QuendorPeer&) = delete;

    void Start(int fd) { m_server.Start(fd, Handler()); }
    void Stop() { m_server.Stop(); }
    LineHandler Handler();

    // The next requests get these answers, one each, before good ones again.
    void Script(const std::vector<std::string>& answers);
    // What came between STX and ETX of each request, in order.
    std::vector<std::string> Requests();

    // Answers in the recorder's framing.
    static std::string ShortAnswer(char code);
    static std::string Telegram(int variant, const std::string& payload, bool goodCheck = true);
    // A telegram whose length field (after an 7-character head) counts its size.
    static std::string LengthTelegram(int variant, const std::string& data);
    // The good answer of this peer.
    std::string GoodAnswer() const;

private:
    bool Take(Line& line, std::string& pending, const char* bytes, size_t n);

    const QuendorPeerConfig m_config;
    std::mutex m_lock;  // guards the script and the request log
    std::deque<std::string> m_script;
    std::vector<std::string> m_requests;
    LineServer m_server;
};

}  // namespace sim
