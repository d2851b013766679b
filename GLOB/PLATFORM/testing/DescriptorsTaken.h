#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace plat::testing {

// Takes every descriptor this process may still open, under a limit lowered
// to at most limit, so that the next open, socket or event fails as when a
// process ran out; Release (or the end of the object) gives them back.
class DescriptorsTaken {
public:
    explicit DescriptorsTaken(rlim_t limit = 256)
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_old) != 0)
            return;
        rlimit lowered = m_old;
        lowered.rlim_cur = std::min(m_old.rlim_cur, limit);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return;
        m_lowered = true;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
    }
    ~DescriptorsTaken() { Release(); }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

    // True while no descriptor is left.
    bool AllTaken() const { return m_lowered; }
    void Release()
    {
        for (int fd : m_taken)
            ::close(fd);
        m_taken.clear();
        if (m_lowered)
            ::setrlimit(RLIMIT_NOFILE, &m_old);
        m_lowered = false;
    }

private:
    rlimit m_old {};
    bool m_lowered = false;
    std::vector<int> m_taken;
};

}  // namespace plat::testing
