#pragma once

#include "PLATFORM/serial/SerialLine.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace commtest {

// A serial line over a socketpair: the test plays the device on PeerFd(),
// writing in-band marks for breaks and line errors as the driver would, and
// reads what the port did to the line.
class FakeSerialLine : public plat::SerialLine {
public:
    FakeSerialLine();
    ~FakeSerialLine() override;

    int PeerFd() const { return m_peer; }
    void FailOpenWith(int err) { m_openError = err; }
    // Set at Close: whether a thread other than the closing one read from
    // the line and has not ended yet.
    void ReportCloseUnderReader(std::atomic<bool>* flag) { m_closeUnderReader = flag; }
    bool HasReader() const { return m_everRead; }

    int Opens() const { return m_opens; }
    int Breaks() const { return m_breaks; }
    unsigned LastBreakMs() const { return m_lastBreakMs; }
    std::string OpenedPath();
    plat::SerialParams Applied();

    int Open(const std::string& path) override;
    void Close() override;
    int Fd() const override { return m_open ? m_fd : -1; }
    int Apply(const plat::SerialParams& params) override;
    ssize_t Read(void* buf, size_t max) override;
    int SetBreak(bool on) override;
    int SetModemLines(bool on) override;
    // Without a carrier set, the line reports none as a pseudo-terminal does.
    int ReadCarrier(bool& on) override;
    void SetCarrier(bool on) { m_carrier = on ? 1 : 0; }
    // The DTR levels set, in order (Open raises DTR too).
    std::vector<bool> DtrChanges();
    int Flush(bool output, bool input) override { return 0; }
    uint32_t Overruns() override { return 0; }

private:
    int m_fd = -1;
    int m_peer = -1;
    std::atomic<bool> m_open{false};
    std::atomic<int> m_openError{0};
    std::atomic<int> m_opens{0};
    std::atomic<int> m_breaks{0};
    std::atomic<unsigned> m_lastBreakMs{0};
    std::atomic<bool> m_everRead{false};
    // The threads that read from the line and still run; each one's end
    // counts down (before a join of it returns), so it may outlive the line.
    std::shared_ptr<std::atomic<int>> m_runningReaders = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> m_carrier{-1};
    std::vector<bool> m_dtr;
    std::atomic<bool>* m_closeUnderReader = nullptr;
    unsigned m_breakStart = 0;
    std::mutex m_lock;
    std::string m_path;
    plat::SerialParams m_params;
};

}  // namespace commtest
