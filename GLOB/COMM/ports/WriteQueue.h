#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class COverlapped;

// The ordered write queue of one line. Bytes the kernel does not take at once
// wait here and go out in order whenever the line can take more; a record
// completes (count and result stored, event set) when its last byte is out.
class ZEB_EXPORT CWriteQueue {
public:
    enum class Result { Done, Queued, Failed };
    // Writes what fd takes now: 0 with written < len when it takes no more at
    // the moment, else the line's error number.
    using Writer = std::function<int(int fd, const BYTE* data, size_t len, size_t& written)>;

    // written is called with every run of bytes that reached the line (echo removal).
    CWriteQueue(Writer writer, std::function<void(const BYTE*, DWORD)> written);

    // Writes what fd takes now and queues the rest behind the bytes already
    // waiting. Done: sent == len. Queued: ov completes later. Failed: err is
    // the writer's error number, nothing was queued.
    Result Write(int fd, const BYTE* data, DWORD len, COverlapped* ov, DWORD& sent, int& err);
    // Writes queued bytes as far as fd takes them; returns the error number of
    // a failure (the queue is then dropped, its records failing) or 0.
    int Drain(int fd);

    bool Empty() const;
    // Drops the unsent bytes; their records complete with the abort code.
    void Cancel();
    // A record that goes away while its bytes wait: the bytes still go out,
    // nobody is told.
    void Forget(const COverlapped* ov);

private:
    struct Entry {
        std::vector<BYTE> bytes;
        size_t offset;
        DWORD total;  // the whole send, for the record's count
        COverlapped* ov;
    };

    void DropAll(DWORD result);

    mutable std::mutex m_lock;
    std::deque<Entry> m_entries;
    Writer m_writer;
    std::function<void(const BYTE*, DWORD)> m_written;
};
