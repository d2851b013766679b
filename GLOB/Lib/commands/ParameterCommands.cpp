// The commands that move parameter texts: the device parameters and the
// communication settings, each way.

#include "Lib/commands/CommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/CommandStrings.h"
#include "Lib/commands/ParameterFile.h"
#include "Lib/commands/ParameterSet.h"
#include "Lib/commands/TextBuffer.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/entry/Resources.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/files/MemFile.h"
#include "WVS/memory/GlbMem.h"

using namespace korqdev;

namespace {

constexpr int kParameterText = 1;
constexpr int kSettingsText = 2;

// The progress window of a transfer that is not silent.
std::unique_ptr<CTransferProgress> Progress(bool silent, uint32_t caption, uint32_t message)
{
    return silent ? nullptr : CTransferProgress::Create(caption, message, true);
}

uint32_t SendText(CKorQDevConnection& conn, int type, const std::string& bytes, CTransferProgress* progress)
{
    CMemFile file(bytes.data(), uint32_t(bytes.size()));
    return conn.SendFile(type, &file, 0, 0, progress);
}

uint32_t ReceiveText(CKorQDevConnection& conn, int type, std::string& bytes, CTransferProgress* progress)
{
    CMemFile file;
    const uint32_t result = conn.ReceiveFile(type, &file, 0, 0, progress);
    if (result == comm::kOk)
        bytes.assign(file.Bytes().begin(), file.Bytes().end());
    return result;
}

}  // namespace

uint32_t CCommCmdInterface::SendDeviceParams(bool silent, CGlbMem* text)
{
    std::string bytes;
    if (const uint32_t made = ParamsToSend(text, bytes); made != comm::kOk)
        return made;
    return Framed([&](CKorQDevConnection& conn) {
        uint32_t result =
            SendText(conn, kParameterText, bytes,
                     Progress(silent, kStrSendParamsCaption, kStrSendParamsMessage).get());
        // A text of the caller's becomes the device model's once the recorder has it.
        if (result == comm::kOk && HasText(text))
            result = TakeParams(bytes);
        return result;
    });
}

uint32_t CCommCmdInterface::ReceiveDeviceParams(bool silent, CGlbMem* text)
{
    if (!m_pDevice)
        return kNotSupported;
    std::string bytes;
    uint32_t result = Framed([&](CKorQDevConnection& conn) {
        return ReceiveText(conn, kParameterText, bytes,
                           Progress(silent, kStrLoadParamsCaption, kStrLoadParamsMessage).get());
    });
    return result == comm::kOk ? TakeReceivedParams(silent, text, bytes) : result;
}

uint32_t CCommCmdInterface::ParamsToSend(CGlbMem* text, std::string& bytes)
{
    if (!m_pDevice)
        return kNotSupported;
    if (HasText(text)) {
        bytes = TextOf(*text);
        return HoldsParameters(bytes) ? comm::kOk : kNoParameters;
    }
    return MadeText([&](CFile& file) { return m_pDevice->MakeASCIIParams(file); }, bytes);
}

uint32_t CCommCmdInterface::TakeParams(const std::string& bytes)
{
    if (!HoldsParameters(bytes))
        return kNoParameters;
    const uint32_t result = TakeText([&](CFile& file) { return m_pDevice->ReadASCIIParams(file); }, bytes);
    if (result == comm::kOk)
        m_pDevice->DeleteChannelList();  // the recordings may declare other channels now
    return result;
}

uint32_t CCommCmdInterface::TakeReceivedParams(bool silent, CGlbMem* text, const std::string& bytes)
{
    // Nothing to offer: a recorder without parameters answers with an empty text.
    if (!HoldsParameters(bytes))
        return kNoParameters;
    if (!silent && AfxMessageBox(LoadResString(kStrTakeReceivedParams), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return comm::kOk;
    // The model changes under no exchange of the device's: asked with the turn given back, taken in it.
    const uint32_t result = InTurn([&] { return TakeParams(bytes); });
    if (result != comm::kOk)
        return result;
    return AppendText(text, bytes) ? comm::kOk : comm::kOutOfMemory;
}

uint32_t CCommCmdInterface::SendCommParams(bool silent)
{
    if (!m_pDevice)
        return kNotSupported;
    std::string bytes;
    const uint32_t made = MadeText([&](CFile& file) { return m_pDevice->MakeCommParams(file); }, bytes);
    if (made != comm::kOk)
        return made;
    const uint32_t result = Framed([&](CKorQDevConnection& conn) {
        return SendText(conn, kSettingsText, bytes,
                        Progress(silent, kStrSendCommParamsCaption, kStrSendCommParamsMessage).get());
    });
    // After a failed send the PC keeps its settings, so PC and recorder still agree.
    if (result == comm::kOk)
        m_pDevice->FollowSentCommParams();
    return result;
}

uint32_t CCommCmdInterface::ReceiveCommParams(bool silent)
{
    if (!m_pDevice)
        return kNotSupported;
    std::string bytes;
    const uint32_t result = Framed([&](CKorQDevConnection& conn) {
        return ReceiveText(conn, kSettingsText, bytes,
                           Progress(silent, kStrLoadParamsCaption, kStrLoadParamsMessage).get());
    });
    if (result != comm::kOk)
        return result;
    return TakeText([&](CFile& file) { return m_pDevice->ReadCommParams(file); }, bytes);
}
