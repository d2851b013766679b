/*
 * Reads a whole firmware file into memory and passes it to the device's connection under a
 * progress window, then tells the user how the send went. A missing name or an unreadable file
 * ends the send before the device is involved and without a message box. A missing device or
 * connection gives kNotSupported, which ends in the same message as a failed transfer.
 */
#include "Lib/dialogs/SendFirmwareDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/dialogs/DialogStrings.h"
#include "Lib/entry/Resources.h"
#include "Lib/transfer/TransferProgress.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/files/MemFile.h"
#include "PLATFORM/files/WholeFile.h"
#include "VASKO32/log/Log.h"

#include <memory>

using namespace korqdev;

namespace {

constexpr int kFirmwareFile = 0;
constexpr size_t kMaxFirmwareBytes = UINT32_MAX;  // a memory file's length is 32 bits

}  // namespace

void CSendFirmwareDlg::SetFileName(const std::string& name)
{
    m_FileName = name;
    m_CanSend = !name.empty();
}

uint32_t CSendFirmwareDlg::Send()
{
    if (m_FileName.empty())
        return comm::kInvalidArgument;
    std::string bytes;
    if (const plat::FileRead read = plat::ReadWholeFile(m_FileName, bytes, kMaxFirmwareBytes);
        read != plat::FileRead::Ok) {
        // The user is not told, as designed; the log keeps why.
        vasko32::LogMsgLn("CSendFirmwareDlg: %s %s", m_FileName.c_str(), plat::FileReadText(read));
        return comm::kInvalidArgument;
    }
    // The limit given to the read keeps the length within the 32 bits of this cast.
    CMemFile firmware(bytes.data(), uint32_t(bytes.size()));
    // The send is one exchange: the device's turn only for as long as it runs.
    const uint32_t result = m_pDevice ? m_pDevice->Exchange([&]() -> uint32_t {
        CKorQDevConnection* conn = m_pDevice->GetConnection();
        if (!conn)
            return kNotSupported;
        // The progress object lives inside the lambda, so it is destroyed before the message box
        // below opens.
        std::unique_ptr<CTransferProgress> progress =
            CTransferProgress::Create(kStrFirmwareCaption, kStrFirmwareMessage, false);
        return conn->SendFile(kFirmwareFile, &firmware, 0, 0, progress.get());
    })
                                      : kNotSupported;
    AfxMessageBox(LoadResString(result == comm::kOk ? kStrFirmwareSent : kStrFirmwareNotSent), MB_ICONINFORMATION);
    return result;
}
