/*
 * Reads regular files whole and says why when it cannot. OpenRegular opens the path and checks the
 * kind on the descriptor, so the check and the later read concern the same file even if the path
 * is replaced in between. ReadFileSnapshot then copies the contents.
 */
#include "PLATFORM/files/WholeFile.h"

#include "PLATFORM/files/FileSnapshot.h"
#include "PLATFORM/profile/PendingReplaces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

// O_NONBLOCK: opening a FIFO must not wait for a writer.
int OpenRegular(const std::string& path, FileRead& result, off_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only ENOENT means missing; a path that runs through a plain file (ENOTDIR) is Failed.
        result = errno == ENOENT ? FileRead::Missing : FileRead::Failed;
        return -1;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        result = known ? FileRead::NotRegular : FileRead::Failed;
        ::close(fd);
        return -1;
    }
    result = FileRead::Ok;
    size = st.st_size;
    return fd;
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes)
{
    detail::SettleReplace(path);  // this thread reads what it wrote in a batch
    bytes.clear();
    FileRead result = FileRead::Failed;
    off_t size = 0;
    const int fd = OpenRegular(path, result, size);
    if (fd < 0)
        return result;
    // A file of exactly maxBytes is still read.
    if (static_cast<uintmax_t>(size) > maxBytes)
        result = FileRead::TooLarge;
    else if (std::optional<std::string> read = ReadFileSnapshot(fd, maxBytes))
        bytes = std::move(*read);
    else
        result = errno == EFBIG ? FileRead::TooLarge : FileRead::Failed;
    ::close(fd);
    return result;
}

bool RegularFileOpens(const std::string& path)
{
    FileRead result = FileRead::Failed;
    off_t size = 0;
    const int fd = OpenRegular(path, result, size);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

const char* FileReadText(FileRead result)
{
    switch (result) {
    case FileRead::Ok:
        return "read";
    case FileRead::Missing:
        return "missing";
    case FileRead::Failed:
        // Failed shares the final return with values outside the enumeration.
        break;
    case FileRead::NotRegular:
        return "not a regular file";
    case FileRead::TooLarge:
        return "too large";
    }
    return "unreadable";
}

}  // namespace plat
