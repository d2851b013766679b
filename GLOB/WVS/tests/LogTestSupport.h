#pragma once

#include "PLATFORM/testing/TempDir.h"
#include "WVS/log/Log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace zebtest {

// Sends fd 2 into a file for the life of the object.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& path) : m_path(path), m_saved(dup(2))
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture()
    {
        dup2(m_saved, 2);
        close(m_saved);
    }
    std::string Text() const { return plat::testing::TempDir::Read(m_path); }

private:
    std::string m_path;
    int m_saved;
};

// A control block of the test's own, removed afterwards with its set-up lock.
class PrivateBlockName {
public:
    PrivateBlockName()
        : m_name("/zebtest." + std::to_string(getpid()) + "." + std::to_string(s_next++))
    {
        shm_unlink(m_name.c_str());
    }
    ~PrivateBlockName()
    {
        shm_unlink(m_name.c_str());
        shm_unlink((m_name + ".lock").c_str());
    }
    const std::string& Get() const { return m_name; }

private:
    static inline std::atomic<int> s_next{0};
    std::string m_name;
};

// Each test starts with tracing and logging off.
class LogTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override
    {
        zebutil::DisableTraceOutput();
        zebutil::DisableLogOutput();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace zebtest
