// The recorder's Profibus face on raw telegrams: the status head follows the
// measuring state that the serial face shares, files go out in pieces that
// fit the input area, and measured-value requests carry the stored records.
#include "SIM/recorder/RecorderProfibus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Face {
    // The answer's status byte and payload for a telegram of counter, flags, job code and payload.
    std::pair<uint8_t, std::string> Send(uint8_t flags, uint8_t job, const std::string& payload = "", size_t room = 29)
    {
        std::string request = std::string{char(7), char(flags), char(job)} + payload;
        std::vector<uint8_t> answer(room);
        uint8_t status = 0xFF;
        const long n = sim::RecorderProfibus::Answer(&face, reinterpret_cast<const uint8_t*>(request.data()),
                                                     request.size(), &status, answer.data(), answer.size());
        EXPECT_GE(n, 0);
        return {status, std::string(answer.begin(), answer.begin() + std::max(n, 0L))};
    }

    sim::SimRecorder recorder{[] {
        sim::RecorderConfig config;
        config.channels = {{402, 0}};
        config.files[1] = std::string(30, 'p');
        return config;
    }()};
    sim::RecorderProfibus face{recorder};
};

TEST(RecorderProfibus, StatusHeadFollowsTheSharedMeasuringState)
{
    Face f;
    const struct {
        uint8_t job;
        sim::MeasuringState state;
        uint8_t head;
    } cases[] = {
        {2, sim::MeasuringState::kRunning, 0x0C},
        {4, sim::MeasuringState::kStopped, 0x08},
        {3, sim::MeasuringState::kWaiting, 0x04},
        {255, sim::MeasuringState::kNotStarted, 0x00},
    };
    for (const auto& c : cases) {
        const auto [status, answer] = f.Send(0, c.job, std::string{0x1E, 0, 1, 2, 0});
        EXPECT_EQ(status, 0);
        ASSERT_EQ(answer.size(), 9u);
        EXPECT_EQ(uint8_t(answer[0]), c.head) << int(c.job);
        EXPECT_EQ(f.recorder.State(), c.state) << int(c.job);
    }
    const auto [status, answer] = f.Send(0, 99);
    EXPECT_EQ(status, 0x02);  // a job it does not know
}

TEST(RecorderProfibus, FilePiecesFitTheInputArea)
{
    Face f;
    auto [status, head] = f.Send(0x04, 39, std::string(1, char(1)));
    EXPECT_EQ(head.substr(9), (std::string{1, 30, 0, 0, 0}));
    std::string file;
    for (;;) {
        const auto [s, piece] = f.Send(0x04, 40, std::string(1, '\0'));
        const size_t n = uint8_t(piece[9]);
        EXPECT_LE(n, 19u);
        file += piece.substr(10, n);
        if (n == 0)
            break;
    }
    EXPECT_EQ(file, std::string(30, 'p'));
}

TEST(RecorderProfibus, ValueRequestsCarryTheStoredRecords)
{
    Face f;
    f.Send(0, 1, std::string{char(0x98), 0x3A, 5, 14, 7, 3, 25});  // 2025-03-07 14:05:15
    f.Send(0, 2);
    f.recorder.Record(2);
    const auto [status, reply] = f.Send(0x04, 0x20, "", 61);
    // Header at 6-8, then two entries: id, sub-index, value, ms, minute, hour, day.
    ASSERT_EQ(reply.size(), 9u + 24u);
    EXPECT_EQ(reply.substr(6, 3), (std::string{7, 3, 25}));
    EXPECT_EQ(reply.substr(9, 3), (std::string{char(0x92), 1, 0}));
    EXPECT_EQ(reply.substr(18, 3), (std::string{5, 14, 7}));
    EXPECT_EQ(reply.substr(30, 3), (std::string{6, 14, 7}));
    EXPECT_EQ(f.recorder.StoredRecords(), 0u);
    EXPECT_EQ(f.Send(0x04, 0x20, "", 61).second.size(), 9u);  // nothing left
}

}  // namespace
