/*
 * Fetches the recorder's status file, turns its text into the display strings and shows them
 * through a registered view. Receive opens the progress window and takes the device's turn, then
 * calls the virtual ReceiveStatus, which transfers the file and passes its text to Fill. The view
 * is shared by all dialogs of the class and guarded by a mutex, while the fields belong to each
 * object.
 */
#include "Lib/status/DeviceStateDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/entry/Resources.h"
#include "Lib/status/StatusStrings.h"
#include "Lib/status/StatusText.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/files/MemFile.h"
#include "PLATFORM/sync/Thread.h"
#include "WVS/memory/GlbMem.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

using namespace korqdev;

namespace {

constexpr int kIdClose = 1;
constexpr int kIdCancel = 2;
constexpr int kDeviceStateDlgStatusFile = 4;

using Mapping = std::vector<std::pair<const char*, uint32_t>>;

const Mapping kRecordingTypes = {{"NoMeasRecording", kStrNoMeasRecording},
                                 {"Infinite", kStrInfinite},
                                 {"StartAtTime", kStrStartAtTime},
                                 {"Interval", kStrInterval}};
const Mapping kMeasStates = {
    {"NotStarted", kStrNotStarted}, {"Waiting", kStrWaiting}, {"Running", kStrRunning}, {"Stopped", kStrStopped}};
const Mapping kBufferStates = {
    {"Normal", kStrBufferNormal}, {"Overrun", kStrBufferOverrun}, {"Full", kStrBufferFull}};

std::mutex g_deviceStateDlgViewLock;
CDeviceStateDlg::View g_deviceStateDlgView;

// The value must equal a name in the mapping exactly. A missing key, an empty value and an unknown
// name all show the "no value" text.
std::string Mapped(const StatusText& status, const char* key, const Mapping& mapping)
{
    const std::string value = status.Find(key).value_or("");
    for (const auto& [name, id] : mapping)
        if (value == name)
            return LoadResString(id);
    return LoadResString(kStrNoValue);
}

std::string Plain(const StatusText& status, const char* key)
{
    const std::string value = status.Find(key).value_or("");
    return value.empty() ? LoadResString(kStrNoValue) : value;
}

// Unsigned decimal as the framework reads a DWORD: leading digits, modulo 2^32.
uint32_t DecimalOf(const std::string& text)
{
    uint32_t value = 0;
    // A blank text gives npos, which fails the loop's first test and leaves 0. Reading stops at
    // the first other character, so "12abc" gives 12.
    size_t i = text.find_first_not_of(" \t");
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + uint32_t(text[i] - '0');
    return value;
}

}  // namespace

CDeviceStateDlg::CDeviceStateDlg(CKorDeviceAccess* device) : m_pDevice(device) {}

void CDeviceStateDlg::SetView(View view)
{
    std::lock_guard guard(g_deviceStateDlgViewLock);
    g_deviceStateDlgView = std::move(view);
}

int CDeviceStateDlg::DoModal()
{
    View view;
    {
        // The view is copied under the lock and called after its release. A view can stay open for
        // long, and a SetView call made meanwhile would otherwise block.
        std::lock_guard guard(g_deviceStateDlgViewLock);
        view = g_deviceStateDlgView;
    }
    if (!view || !plat::IsGuiThread())
        return kIdCancel;
    // Any code other than 1 from the view counts as cancelled.
    return view(*this) == kIdClose ? kIdClose : kIdCancel;
}

// Each part is the remainder of the next larger unit: 90061 seconds give "1 T 1 h 1 m 1 s". Zero
// seconds give an empty text, and 3600 give "1 h " with its trailing space.
std::string CDeviceStateDlg::FormatCapacity(uint32_t seconds)
{
    std::string text;
    auto part = [&](uint32_t value, const char* format) {
        if (value == 0)
            return;
        // The largest day count is 4294967295 / 86400 = 49710, so every part fits the buffer.
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, format, long(value));
        text += buffer;
    };
    part(seconds / 86400, "%ld T ");
    part(seconds % 86400 / 3600, "%ld h ");
    part(seconds % 3600 / 60, "%ld m ");
    part(seconds % 60, "%ld s");
    return text;
}

// Overwrites all eight fields, so nothing from an earlier status remains when a key is missing.
void CDeviceStateDlg::Fill(const std::string& text)
{
    const StatusText status(text);
    m_Fields[kRecordingType] = Mapped(status, "MeasRecordingType", kRecordingTypes);
    m_Fields[kMeasState] = Mapped(status, "MeasState", kMeasStates);
    m_Fields[kBuffer] = Mapped(status, "Buffer", kBufferStates);
    m_Fields[kOldest] = Plain(status, "OldestMeasValue");
    m_Fields[kNewest] = Plain(status, "NewestMeasValue");
    m_Fields[kPossibleEntries] = Plain(status, "NrOfPossibleEntries");
    m_Fields[kUsedEntries] = Plain(status, "NrOfUsedEntries");
    // A missing capacity is unknown, not 4294967295 seconds.
    const std::optional<std::string> capacity = status.Find("MeasCapacity");
    m_Fields[kCapacity] = capacity ? FormatCapacity(DecimalOf(*capacity)) : LoadResString(kStrNoValue);
}

uint32_t CDeviceStateDlg::Receive()
{
    if (!m_pDevice)
        return kNotSupported;
    // Shown from the exchange's start: the login may wait on a silent
    // recorder, and the window's cancel ends it too (a redirector's
    // connection has no jobs here).
    const std::unique_ptr<CTransferProgress> progress =
        CTransferProgress::Create(kStrStatusCaption, kStrStatusMessage, true);
    CKorQDevConnection* conn = m_pDevice->GetConnection();
    // The connection gets a plain pointer to the progress object, which this function owns.
    if (conn)
        conn->SetExchangeProgress(progress.get());
    // No second progress window is asked for, as one is already open. The exchange runs even
    // without a connection, because an override of ReceiveStatus may reach the recorder another
    // way.
    const uint32_t result = m_pDevice->Exchange([&] { return ReceiveStatus(nullptr, false); });
    if (conn)
        conn->SetExchangeProgress(nullptr);
    return result;
}

uint32_t CDeviceStateDlg::ReceiveStatus(CGlbMem* out, bool withProgress)
{
    CKorQDevConnection* conn = m_pDevice ? m_pDevice->GetConnection() : nullptr;
    if (!conn)
        return kNotSupported;
    std::unique_ptr<CTransferProgress> progress =
        withProgress ? CTransferProgress::Create(kStrStatusCaption, kStrStatusMessage, true) : nullptr;
    CMemFile file;
    const uint32_t result = conn->ReceiveFile(kDeviceStateDlgStatusFile, &file, 0, 0, progress.get());
    // The progress object goes as soon as the transfer ends, before its result is looked at.
    progress.reset();
    // A failed transfer returns before Fill, so the fields keep the last status received.
    if (result != comm::kOk)
        return result;
    const std::string text = StatusText::ReadAll(file);
    Fill(text);
    if (out && !out->AddTail(text.data(), uint32_t(text.size())))
        return comm::kOutOfMemory;
    return comm::kOk;
}
