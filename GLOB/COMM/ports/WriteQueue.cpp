/*
 * Keeps the bytes of one line in order when the kernel takes only part of a send. Write tries the
 * line at once if nothing waits and queues the rest; Drain sends on from the head later. One mutex
 * covers both, and the writer and the written callback run while it is held, so they must not call
 * back into the queue.
 */
#include "COMM/ports/WriteQueue.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Overlapped.h"

CWriteQueue::CWriteQueue(Writer writer, std::function<void(const BYTE*, DWORD)> written)
    : m_writer(std::move(writer)), m_written(std::move(written))
{
}

CWriteQueue::Result CWriteQueue::Write(int fd, const BYTE* data, DWORD len, COverlapped* ov,
                                       DWORD& sent, int& err)
{
    std::lock_guard guard(m_lock);
    sent = 0;
    size_t written = 0;
    // With bytes waiting, a direct write would overtake them, so new data then goes straight to
    // the queue.
    if (m_entries.empty()) {
        if ((err = m_writer(fd, data, len, written)) != 0)
            return Result::Failed;
        if (written > 0 && m_written)
            m_written(data, DWORD(written));
        if (written == len) {
            sent = len;
            return Result::Done;
        }
    }
    // If 30 of 100 bytes went out, 70 are copied and total stays 100, the count the record finally
    // reports.
    m_entries.push_back({std::vector<BYTE>(data + written, data + len), 0, len, ov});
    if (ov)
        ov->BeginIo();
    return Result::Queued;
}

int CWriteQueue::Drain(int fd)
{
    std::lock_guard guard(m_lock);
    while (!m_entries.empty()) {
        Entry& head = m_entries.front();
        size_t written = 0;
        const int err = m_writer(fd, head.bytes.data() + head.offset, head.bytes.size() - head.offset, written);
        // Reported before the error is looked at, as these bytes did reach the line.
        if (written > 0 && m_written)
            m_written(head.bytes.data() + head.offset, DWORD(written));
        head.offset += written;
        if (err) {
            DropAll(comm::kOverlappedSendFailed);
            return err;
        }
        if (head.offset < head.bytes.size())
            return 0;  // the line takes no more now
        if (head.ov)
            head.ov->CompleteIo(comm::kOk, head.total);
        m_entries.pop_front();
    }
    return 0;
}

bool CWriteQueue::Empty() const
{
    std::lock_guard guard(m_lock);
    return m_entries.empty();
}

void CWriteQueue::Cancel()
{
    std::lock_guard guard(m_lock);
    DropAll(comm::kIoAborted);
}

void CWriteQueue::Forget(const COverlapped* ov)
{
    std::lock_guard guard(m_lock);
    for (Entry& e : m_entries)
        if (e.ov == ov)
            e.ov = nullptr;
}

void CWriteQueue::DropAll(DWORD result)
{
    for (Entry& e : m_entries)
        if (e.ov)
            e.ov->CompleteIo(result, 0);
    m_entries.clear();
}
