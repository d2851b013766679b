/*
 * Builds job handles, stamping new ones from a shared sequence counter, and converts them to and
 * from one 64-bit value.
 */
#include "COMM/jobs/JobHndl.h"

#include <mutex>

namespace {

WORD NextSequence()
{
    static std::mutex lock;
    static WORD counter = 0;
    std::lock_guard guard(lock);
    // A WORD wraps from 0xFFFF to 0, so the second increment makes it 1.
    if (++counter == 0)
        ++counter;
    return counter;
}

}  // namespace

JobHndlTp::JobHndlTp(DWORD objectId, BYTE jobType)
    : object(objectId), type(jobType), zero(0), sequence(NextSequence())
{
}

JobHndlTp& JobHndlTp::operator=(uint64_t value)
{
    object = DWORD(value);
    type = BYTE(value >> 32);
    zero = BYTE(value >> 40);
    sequence = WORD(value >> 48);
    return *this;
}

uint64_t JobHndlTp::Value() const
{
    return uint64_t(object) | uint64_t(type) << 32 | uint64_t(zero) << 40 | uint64_t(sequence) << 48;
}
