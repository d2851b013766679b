#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace zebutil {

// The trace and log switches of this process. The switches are read on every
// trace and log call from any thread; the path changes rarely.
class LogSwitches {
public:
    static LogSwitches& Get();

    std::atomic<int32_t> trace{0};   // 0 off, else on
    std::atomic<uint32_t> mask{0};   // log class mask, 0 = logging off

    std::string Path() const
    {
        std::lock_guard lock(m_mutex);
        return m_path;
    }
    void SetPath(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        m_path = path;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_path;
};

}  // namespace zebutil
