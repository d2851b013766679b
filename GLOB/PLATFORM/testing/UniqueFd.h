/*
 * Holds one descriptor, or -1 for none, and passes it on by move only, so a single owner closes
 * it.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace plat::testing {

// Owns a file descriptor and closes it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Without this test a move to itself would close the descriptor and lose it.
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Makes a second Close, or the destructor after it, do nothing.
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

}  // namespace plat::testing
