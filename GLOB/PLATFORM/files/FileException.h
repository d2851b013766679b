#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <exception>
#include <string>

// Thrown by file operations that fail.
class ZEB_EXPORT CFileException : public std::exception {
public:
    enum Cause : int {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, int32_t osError = -1, std::string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }
    const char* what() const noexcept override { return "file exception"; }

    // The cause that fits an errno value. EINVAL is generic: a seek that fails
    // names badSeek itself.
    static int OsErrorToCause(int error);

    int m_cause;
    int32_t m_lOsError;  // errno, or -1 where no system call failed
    std::string m_strFileName;
};

// Thrown by operations an object does not offer in its present state.
class ZEB_EXPORT CNotSupportedException : public std::exception {
public:
    const char* what() const noexcept override { return "operation not supported"; }
};
