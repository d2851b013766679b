/*
 * Connects the process to the shared control block and turns commands found there into changes of
 * the local switches. Init joins the block before it publishes the name and reads the settings.
 * After that PrepareOutput compares the block's command count with m_seen, and UpdateLocalState
 * fetches and applies what is new. Commands sent from here only enter the queue, even those for
 * this process.
 */
#include "WVS/log/LogStuff.h"

#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/system/Process.h"
#include "WVS/log/Log.h"
#include "WVS/log/LogControlBlock.h"
#include "WVS/log/LogSettings.h"
#include "WVS/log/LogSwitches.h"

#include <cstring>

namespace zebutil {
namespace {

// The basename of the running program, as far as a process slot holds it.
std::string ApplicationName()
{
    const std::string path = plat::ExecutablePath();
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is used. The
    // cut at 115 characters leaves room for the slot's closing zero.
    return path.substr(path.rfind('/') + 1, sizeof(LSProcIDTp::appName) - 1);
}

}  // namespace

CLogStuff::CLogStuff() : CLogStuff(LogControlBlock::DefaultName()) {}

CLogStuff::CLogStuff(const std::string& blockName) : m_blockName(blockName) {}

CLogStuff::~CLogStuff()
{
    Leave();
}

CLogStuff& CLogStuff::GetInstance()
{
    // Never destroyed: static destructors of other libraries and threads that
    // outlive main may still log while the process ends.
    static CLogStuff* instance = new CLogStuff;
    return *instance;
}

void CLogStuff::Leave()
{
    // A forked child that exits must not free its parent's slot.
    if (m_block && plat::CurrentProcessId() == m_processId)
        m_block->Leave(m_processId);
}

void CLogStuff::Init(const char* modulePath)
{
    if (modulePath && !m_block) {
        Join();
        PublishName();
        ReadLogSettings(modulePath);
    } else if (!modulePath) {
        PublishName();
    }
}

void CLogStuff::Join()
{
    m_processId = plat::CurrentProcessId();
    m_block = std::make_unique<LogControlBlock>(m_blockName);
    // Commands queued before the join count as seen, so they are not applied to this process.
    m_seen = m_block->Join(m_processId);
}

void CLogStuff::PublishName()
{
    // The block is tested first, so a call before the join leaves the flag clear and a later one
    // can still publish. The exchange lets one thread through when several arrive together.
    if (!m_block || m_published.exchange(true))
        return;
    m_block->Publish(m_processId, ApplicationName());
}

void CLogStuff::PrepareOutput()
{
    if (!m_published.load(std::memory_order_relaxed))
        Init(nullptr);
    // Testing for a difference, not for a greater count, still works after the 32-bit counter
    // wraps.
    if (m_block && m_block->CommandCount() != m_seen.load(std::memory_order_relaxed))
        UpdateLocalState();
}

bool CLogStuff::SetTrcState(uint32_t processId, int32_t state)
{
    if (state < 0 || !m_block)
        return false;
    LSCommandTp command{};
    command.processId = processId;
    command.trcState = state;
    command.logState = -1;
    return m_block->Queue(m_processId, command);
}

bool CLogStuff::SetLogState(uint32_t processId, int32_t mask, const char* file)
{
    if (mask < 0 || (mask > 0 && !file) || !m_block)
        return false;
    LSCommandTp command{};
    command.processId = processId;
    command.trcState = -1;
    command.logState = mask;
    // The command starts zeroed and its last byte is not written, so a longer path is cut and
    // still ends in a zero.
    if (mask > 0)
        std::strncpy(command.logFile, file, sizeof command.logFile - 1);
    return m_block->Queue(m_processId, command);
}

void CLogStuff::UpdateLocalState()
{
    if (!m_block)
        return;
    // Fetching and applying stay under one lock; otherwise a thread with older commands could
    // overwrite the switches set by newer ones.
    std::lock_guard lock(m_applyMutex);
    uint32_t seen = m_seen;
    const std::vector<LSCommandTp> commands = m_block->CommandsSince(seen);
    m_seen = seen;
    LogSwitches& switches = LogSwitches::Get();
    for (const LSCommandTp& command : commands) {
        if (command.processId != m_processId)
            continue;
        if (command.trcState >= 0)
            switches.trace = command.trcState != 0 ? 1 : 0;
        if (command.logState == 0)
            DisableLogOutput();
        else if (command.logState > 0)
            EnableLogOutput(static_cast<uint32_t>(command.logState), command.logFile);
    }
}

void CLogStuff::GetZebApps(std::vector<LSProcIDTp>& list)
{
    CLogStuff& self = GetInstance();
    list = self.m_block ? self.m_block->Processes() : std::vector<LSProcIDTp>{};
}

bool CLogStuff::LockMutex()
{
    return m_block && m_block->Lock();
}

void CLogStuff::ReleaseMutex()
{
    if (m_block)
        m_block->Unlock();
}

}  // namespace zebutil
