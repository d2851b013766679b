/*
 * Drives a serial device through Linux system calls on one descriptor. Open claims the device,
 * remembers its settings and raises the modem lines; the other calls work on that descriptor until
 * Close puts the settings back. Failures come back as errno values, and an Open that fails on a
 * closed line leaves it closed.
 */
#include "PLATFORM/serial/SerialLine.h"
#include "PLATFORM/serial/SerialTermios.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

namespace {

class PosixSerialLine : public SerialLine {
public:
    ~PosixSerialLine() override { Close(); }

    int Open(const std::string& path) override
    {
        if (m_fd >= 0)
            return EBUSY;
        // Non-blocking, so the open does not wait for a carrier; O_NOCTTY keeps the line from
        // becoming the process's controlling terminal.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        // Another process or port holding the line: in use.
        if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
            // Saved first, since close may change errno.
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK equals EAGAIN on Linux, which ClassifyLineError would turn into
            // NothingYet; as EBUSY it becomes InUse.
            const int err = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            return err;
        }
        m_saved = ::tcgetattr(fd, &m_found) == 0;
        m_fd = fd;
        // Works on m_fd, so that is set first. The result is ignored: a device without modem lines
        // still opens.
        SetModemLines(true);
        return 0;
    }

    void Close() override
    {
        if (m_fd < 0)
            return;
        SetModemLines(false);
        if (m_saved)
            ::tcsetattr(m_fd, TCSANOW, &m_found);
        ::ioctl(m_fd, TIOCNXCL);
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }

    int Fd() const override { return m_fd; }

    int Apply(const SerialParams& params) override
    {
        termios t;
        const bool standard = MakeTermios(params, t);
        if (::tcsetattr(m_fd, TCSANOW, &t) != 0)
            return errno;
        // A custom rate must come second, because tcsetattr has just set the placeholder of 38400.
        return standard ? 0 : SetCustomBaud(m_fd, params.baud);
    }

    ssize_t Read(void* buf, size_t max) override
    {
        const ssize_t n = ::read(m_fd, buf, max);
        return n < 0 ? -errno : n;
    }

    int SetBreak(bool on) override { return ::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : errno; }

    int SetModemLines(bool on) override
    {
        int lines = TIOCM_DTR | TIOCM_RTS;
        return ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &lines) == 0 ? 0 : errno;
    }

    int ReadCarrier(bool& on) override
    {
        int lines = 0;
        if (::ioctl(m_fd, TIOCMGET, &lines) != 0)
            return errno;
        on = (lines & TIOCM_CAR) != 0;
        return 0;
    }

    int Flush(bool output, bool input) override
    {
        if (!output && !input)
            return 0;
        const int which = output && input ? TCIOFLUSH : output ? TCOFLUSH : TCIFLUSH;
        return ::tcflush(m_fd, which) == 0 ? 0 : errno;
    }

    uint32_t Overruns() override
    {
        serial_icounter_struct counts{};
        if (::ioctl(m_fd, TIOCGICOUNT, &counts) != 0)
            return 0;
        // Adds bytes lost in the hardware to those lost in the kernel's buffer. Both are running
        // totals, so new overruns are the difference of two readings.
        return uint32_t(counts.overrun + counts.buf_overrun);
    }

private:
    int m_fd = -1;
    termios m_found{};
    bool m_saved = false;
};

}  // namespace

std::unique_ptr<SerialLine> MakePosixSerialLine() { return std::make_unique<PosixSerialLine>(); }

}  // namespace plat
