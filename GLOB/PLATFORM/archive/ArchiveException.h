#pragma once

#include "PLATFORM/Export.h"

#include <stdexcept>
#include <string>

// What went wrong while storing or loading an archive.
class ZEB_EXPORT CArchiveException : public std::runtime_error {
public:
    enum Cause {
        generic,    // the descriptor failed, or the archive is malformed or too large
        wrongMode,  // storing into a loading archive or the other way round
        endOfFile,  // the archive ends before the value does
        badIndex,   // a reference to a class or object that was not read before
        badClass,   // an unknown class name, or an object of an unexpected class
        badSchema,  // the stored schema is not the one the class has now
    };

    CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}

    Cause m_cause;
};
