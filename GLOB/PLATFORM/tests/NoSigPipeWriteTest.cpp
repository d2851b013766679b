// Writes to a socket or pipe whose reader went give EPIPE and never end the
// process with SIGPIPE, whether the signal is handled by default or ignored.
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/NoSigPipeWrite.h"
#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/profile/AtomicFile.h"
#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/profile/ReplaceBatch.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/FileSizeLimit.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Line {
    const char* name;
    bool socket;
};

// A descriptor pair whose reading end is closed; the writing end.
int WriterWithoutReader(bool socket)
{
    int fds[2];
    const int made = socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) : ::pipe(fds);
    if (made != 0)
        return -1;
    ::close(socket ? fds[1] : fds[0]);
    return socket ? fds[0] : fds[1];
}

// Runs write in a child with SIGPIPE as given: exit 0 when it gave EPIPE.
void ExpectEpipe(bool ignored, bool socket, const std::function<bool(int)>& write)
{
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
            const int fd = WriterWithoutReader(socket);
            const bool epipe = fd >= 0 && write(fd);
            // Nothing may be left pending for the thread to take later.
            std::signal(SIGPIPE, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            _exit(epipe ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(NoSigPipeWriteTest, AWriteToALineWithoutReaderGivesEpipe)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Line line : {Line{"socket", true}, Line{"pipe", false}}) {
        for (bool ignored : {false, true}) {
            SCOPED_TRACE(std::string(line.name) + (ignored ? " ignored" : " default"));
            ExpectEpipe(ignored, line.socket, [](int fd) {
                return plat::WriteNoSigPipe(fd, "x", 1) < 0 && errno == EPIPE;
            });
            // The test helpers write through it too.
            ExpectEpipe(ignored, line.socket, [](int fd) { return !plat::testing::WriteAll(fd, "x"); });
            // A file object asks once what its descriptor is.
            ExpectEpipe(ignored, line.socket, [](int fd) {
                CFile file(fd);
                try {
                    file.Write("x", 1);
                } catch (const CFileException& error) {
                    return error.m_lOsError == EPIPE;
                }
                return false;
            });
        }
    }
}

// The library's own reports of a failure go to standard error; a reader of
// it that went away must not end the program.
TEST(NoSigPipeWriteTest, ReportsToAStandardErrorWithoutReaderDoNotEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const plat::testing::TempDir tmp;
    struct Report {
        const char* name;
        std::function<void()> provoke;
    };
    const Report reports[] = {
        {"an unbound message box", [] { MessageBox("text", "caption", MB_OK); }},
        {"a batch whose target became a folder",
         [&] {
             const std::string target = tmp.File("batch");
             plat::ReplaceBatch batch;
             plat::ReplaceFileContents(target, "new");
             std::filesystem::create_directories(target + "/inside");
             std::string bytes;
             plat::ReadWholeFile(target, bytes);  // reported before the read, then at the batch's end
         }},
        {"a scope that cannot save",
         [&] {
             const std::string file = tmp.File("scope.ini");
             const plat::testing::FileSizeLimit none(0);
             plat::IniDocumentScope scope(file);
             plat::WritePrivateProfileString("S", "k", "v", file);
         }},
    };
    for (const Report& report : reports) {
        SCOPED_TRACE(report.name);
        EXPECT_EXIT(
            {
                std::signal(SIGPIPE, SIG_DFL);
                const int fd = WriterWithoutReader(false);
                if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
                    _exit(1);
                report.provoke();
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
