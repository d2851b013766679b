/*
 * Carries a job's bytes to and from a Profibus slave through a class-2 library loaded at run time.
 * InitDPV1 loads the library and activates the board or joins an activated one, StartOpenJob
 * connects to the slave and keeps the reference in m_ConnRef, Send and Rcv put that reference into
 * their blocks, and Do_Abort gives it up. The library, its name and the board list are shared by
 * the process under m_StaticCS, while m_PortCS guards one port. Where both locks are held the
 * port's is taken first, so code holding m_StaticCS must not take a port's.
 */
#include "COMM/ports/ProfiBusDPV1Port.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/ProfiBusDPC2DLL.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusText.h"
#include "COMM/ports/ProfiBusWaits.h"
#include "COMM/ports/SerialResults.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace comm;

namespace {

constexpr int kProfiBusDPV1PortMaxBoard = 4;
constexpr unsigned long kMaxSlave = 125;
constexpr WORD kLibraryTimeout = 0xFFFF;
constexpr BYTE kInitiateFlags = 0x01;
constexpr BYTE kInitiateValue = 14;
constexpr BYTE kAbortValue4 = 0xFF;
constexpr BYTE kAbortValue6 = 2;
constexpr size_t kProfiBusDPV1PortErrTextLimit = 255;

// One activated board. PBBoardAddPort finds it by name, later calls by the handle the library
// gave; activated feeds the waiting time in StartOpenJob.
struct DPV1BoardInfoTp {
    std::string name;
    DWORD handle = 0;
    int ports = 0;
    DWORD activated = 0;  // tick count
};

// What all DPV1 ports of the process share.
struct DPC2StaticsTp {
    CCriticalSection m_StaticCS;
    std::unique_ptr<CProfiBusDPC2DLL> m_DPC2DLL;
    std::vector<DPV1BoardInfoTp> m_BoardInfos;
    std::string libraryName = CProfiBusDPC2DLL::kDefaultName;
};

DPC2StaticsTp& DPV1Statics()
{
    // Built on the first call, so no other static object's construction order matters.
    static DPC2StaticsTp statics;
    return statics;
}

// Dereferences the library pointer unchecked: LoadDPC2DLL must have succeeded before.
CProfiBusDPC2DLL& DLL() { return *DPV1Statics().m_DPC2DLL; }

// The caller holds m_StaticCS and keeps the pointer no longer than the lock, since adding a board
// may move the vector's elements.
DPV1BoardInfoTp* FindByHandle(DWORD handle)
{
    for (DPV1BoardInfoTp& board : DPV1Statics().m_BoardInfos)
        if (board.handle == handle)
            return &board;
    return nullptr;
}

// Codes that tell the connection to the slave is gone.
bool LineLostCode(DWORD code)
{
    // Only the low word is compared, so the component in the high word does not matter: 0x20058
    // matches through 0x58.
    const DWORD low = code & 0xFFFF;
    return low == 0x41 || low == 0x58 || low == 0x59 || low == 0x5A;
}

bool ValidSlotIndex(int slotIndex) { return slotIndex >= 0 && slotIndex <= 0xFFFF; }

// Splits the port address into its two bytes: 0x0102 (258) becomes slot 1, index 2. ValidSlotIndex
// must have passed, or the casts would cut the number.
void SetSlotIndex(dpc2_rw_block& block, DWORD reference, int slotIndex)
{
    block.reference = reference;
    block.slot = BYTE(slotIndex >> 8);
    block.index = BYTE(slotIndex & 0xFF);
}

}  // namespace

DWORD CProfiBusDPV1Port::LoadDPC2DLL()
{
    DPC2StaticsTp& statics = DPV1Statics();
    CStackCS lock(statics.m_StaticCS);
    if (statics.m_DPC2DLL)
        return kOk;
    // The library goes into the shared state only after Init succeeded, so a failed load leaves
    // the pointer empty and the next port tries again.
    auto dll = std::make_unique<CProfiBusDPC2DLL>();
    if (DWORD err = dll->Init(statics.libraryName))
        return err;
    statics.m_DPC2DLL = std::move(dll);
    return kOk;
}

void CProfiBusDPV1Port::UseBoardLibrary(const char* name)
{
    CStackCS lock(DPV1Statics().m_StaticCS);
    DPV1Statics().libraryName = name ? name : CProfiBusDPC2DLL::kDefaultName;
}

void CProfiBusDPV1Port::ReleaseAPI()
{
    DPC2StaticsTp& statics = DPV1Statics();
    CStackCS lock(statics.m_StaticCS);
    if (!statics.m_DPC2DLL)
        return;
    // The boards are reset while the library is still loaded, as the reset is a call into it. A
    // reset that fails does not stop the others.
    for (const DPV1BoardInfoTp& board : statics.m_BoardInfos) {
        dpc2_error error{};
        statics.m_DPC2DLL->dpc2_reset(board.handle, &error);
    }
    statics.m_BoardInfos.clear();
    statics.m_DPC2DLL.reset();
}

DWORD CProfiBusDPV1Port::PBBoardAddPort(int board, const char* accessPoint, DWORD& handle)
{
    DPC2StaticsTp& statics = DPV1Statics();
    CStackCS lock(statics.m_StaticCS);
    std::string name;
    if (accessPoint) {
        name = accessPoint;
    } else {
        char text[32];
        // A board activated by number gets a made-up name, for example "_Board_Nr_2", so that both
        // kinds of board share one list and one search.
        std::snprintf(text, sizeof text, "_Board_Nr_%i", board);
        name = text;
    }
    auto it = std::find_if(statics.m_BoardInfos.begin(), statics.m_BoardInfos.end(),
                           [&](const DPV1BoardInfoTp& b) { return b.name == name; });
    // Only the first port on a board activates it. A failed activation returns before the list is
    // touched, so no half-made entry remains and the next port tries again.
    if (it == statics.m_BoardInfos.end()) {
        dpc2_error error{};
        uint32_t activated = 0;
        if (accessPoint) {
            const std::string copy = name;
            if (DLL().dpc2_activate_name(copy.c_str(), 0, &activated, &error) != 0)
                return kDPC2ActivateNameFailed;
        } else if (DLL().dpc2_activate(uint16_t(board), 0, &activated, &error) != 0) {
            return kDPBadBoard;
        }
        statics.m_BoardInfos.push_back({name, activated, 0, Now()});
        it = statics.m_BoardInfos.end() - 1;
    }
    // A new entry starts with 0 ports and is counted here, the same way as a port joining an
    // existing board.
    ++it->ports;
    handle = it->handle;
    return kOk;
}

void CProfiBusDPV1Port::PBBoardReleasePort(DWORD handle)
{
    CStackCS lock(DPV1Statics().m_StaticCS);
    DPV1BoardInfoTp* board = FindByHandle(handle);
    if (board && board->ports > 0)
        --board->ports;
}

DWORD CProfiBusDPV1Port::TActivated(DWORD handle)
{
    CStackCS lock(DPV1Statics().m_StaticCS);
    const DPV1BoardInfoTp* board = FindByHandle(handle);
    return board ? board->activated : 0;
}

int CProfiBusDPV1Port::PBBoardPorts(DWORD handle)
{
    CStackCS lock(DPV1Statics().m_StaticCS);
    const DPV1BoardInfoTp* board = FindByHandle(handle);
    return board ? board->ports : 0;
}

// The connection is aborted under the lock, but the lock is released before Destroy: the port
// thread may be waiting for it, in Do_Closing for instance.
CProfiBusDPV1Port::~CProfiBusDPV1Port()
{
    {
        CStackCS lock(m_PortCS);
        Do_Abort();
    }
    Destroy();
}

DWORD CProfiBusDPV1Port::Init(const char* config)
{
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    // An access point wins over BoardNr. Without either, board 1 is used; INT_MAX as the limit
    // keeps the cast to int exact, and InitDPV1 then checks the range 1 to 4.
    int board = -1;
    const std::string accessPoint = m_Properties.Get("AccessPoint");
    if (accessPoint.empty()) {
        unsigned long number = 1;
        const std::string text = m_Properties.Get("BoardNr");
        if (!text.empty() && !ReadDecimal(text, INT_MAX, number))
            return kDPBadBoard;
        board = int(number);
    }
    return InitDPV1(accessPoint.c_str(), board);
}

DWORD CProfiBusDPV1Port::InitDPV1(const char* accessPoint, int board)
{
    // Init passes an empty string when no access point is configured; from here on a null pointer
    // means activation by number.
    if (accessPoint && !*accessPoint)
        accessPoint = nullptr;
    if (!accessPoint && (board < 1 || board > kProfiBusDPV1PortMaxBoard))
        return kDPBadBoard;
    CStackCS lock(m_PortCS);
    // Before a board counts this port a second time.
    if (IsInitialized())
        return kPortAlreadyInitialized;
    if (DWORD err = LoadDPC2DLL())
        return err;
    if (DWORD err = PBBoardAddPort(board, accessPoint, m_BoardHandle))
        return err;
    return CPort::Init(nullptr);
}

// Connects within the call: it blocks for the rest of the settling time and for the library's
// answer, holding m_PortCS. Once the base class has accepted the job, both success and failure end
// it through SetJobEndRes.
DWORD CProfiBusDPV1Port::StartOpenJob(CommResTp& res, const char* slave)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartOpenJob(res, slave))
        return err;
    unsigned long address = 0;
    DWORD code = kOk;
    if (!slave || !*slave)
        code = kInvalidArgument;
    else if (!ReadDecimal(slave, kMaxSlave, address))
        code = kDPBadSlave;
    if (code != kOk) {
        SetJobEndRes(code);
        return code;
    }
    // The board needs time after its activation before it connects.
    const DWORD since = Elapsed(TActivated(m_BoardHandle));
    // A board activated 1200 ms ago with a settling time of 5000 ms gives a sleep of 3800 ms; a
    // board activated longer ago than that costs no wait.
    const DWORD settle = ProfiBusWaits().activationMs;
    if (since < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(settle - since));

    dpc2_initiate_block block{};
    block.slave = BYTE(address);
    block.flags = kInitiateFlags;
    block.value8 = kInitiateValue;
    block.value10 = kInitiateValue;
    if (DLL().dpc2_initiate(m_BoardHandle, kLibraryTimeout, &block) != 0) {
        code = DPC2EC(block.error);
    } else {
        // The reference is stored before the state says open, because Send and Rcv use it as soon
        // as the port is open.
        m_ConnRef = block.reference;
        SetState(PortOpen);
        TriggerPortEv(0);
    }
    SetJobEndRes(code);
    return code;
}

DWORD CProfiBusDPV1Port::StartCloseJob(CommResTp& res)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartCloseJob(res))
        return err;
    SetState(PortClosing);
    SetJobStatus(kProgressClosing, nullptr);
    TriggerPortEv(kTriggerCloseRequest);
    return kOk;
}

// The job ends last, after the connection is given up and the state is closed. It ends with kOk
// even when the abort fails, since that result is not passed on.
void CProfiBusDPV1Port::Do_Closing()
{
    CStackCS lock(m_PortCS);
    Do_Abort();
    ClearTriggerBits(kTriggerCloseRequest);
    SetState(PortClosed);
    // Only a close job leads here: the open completes in its start.
    SetJobEndRes(kOk);
}

DWORD CProfiBusDPV1Port::Do_Abort()
{
    CStackCS lock(m_PortCS);
    // Makes a second call do nothing: after a close m_ConnRef is 0, so the destructor finds no
    // connection left.
    if (!DPV1Statics().m_DPC2DLL || !m_ConnRef)
        return kOk;
    dpc2_abort_block block{};
    block.reference = m_ConnRef;
    block.value4 = kAbortValue4;
    block.value6 = kAbortValue6;
    DWORD code = kOk;
    // On a line already known as broken a failing abort is expected, so it is neither logged nor
    // returned as an error.
    if (DLL().dpc2_abort(kLibraryTimeout, &block) != 0 && m_BrokenEC == 0) {
        code = DPC2EC(block.error);
        zebutil::LogMsgLn("CProfiBusDPV1Port::Close failed - ErrCode: \"%s\"",
                          ErrTextForLog(code, kProfiBusDPV1PortErrTextLimit).c_str());
    }
    if (code == kOk)
        PBBoardReleasePort(m_BoardHandle);
    m_ConnRef = 0;
    return code;
}

DWORD CProfiBusDPV1Port::DPC2EC(const dpc2_error& error)
{
    const DWORD code = CProfiBusDPC2DLL::DPC2EC(error);
    // Only an open port is marked, and the first cause stays. A failing abort during a close job
    // therefore marks nothing, as the state is PortClosing by then.
    if (GetState() == PortOpen && m_BrokenEC == 0 && LineLostCode(code))
        m_BrokenEC = kLineBroken;
    return code;
}

DWORD CProfiBusDPV1Port::Send(void* data, DWORD len, DWORD& sent, COverlapped*, int slotIndex)
{
    sent = 0;
    if (len == 0)
        return kOk;
    if (!data) {
        zebutil::LogMsgLn("CProfiBusDPV1Port::Send - NULL Pointer in DataToSend!");
        return kInvalidArgument;
    }
    if (len > kMaxData)
        return kDPTooMuchData;
    if (!ValidSlotIndex(slotIndex)) {
        zebutil::LogMsgLn("CProfiBusDPV1Port::Send - illegal Parameters");
        return kInvalidArgument;
    }
    CStackCS lock(m_PortCS);
    DWORD code = kOk;
    DWORD none = 0;
    if (TransferRefused(len, none, code))
        return code;
    dpc2_rw_block block{};
    SetSlotIndex(block, m_ConnRef, slotIndex);
    // The check against kMaxData (240) makes this cast to a byte lossless and keeps the copy
    // within 240 bytes.
    block.length = BYTE(len);
    std::memcpy(block.data, data, len);
    if (DLL().dpc2_write(kLibraryTimeout, &block) != 0)
        return DPC2EC(block.error);
    // The library hands back a length in the same block; it is capped at len so that the caller
    // never sees more bytes sent than it gave.
    sent = std::min<DWORD>(block.length, len);
    return SendPostProc(data, sent, kOk);
}

DWORD CProfiBusDPV1Port::Rcv(void* buf, DWORD max, DWORD& got, int slotIndex)
{
    got = 0;
    if (!buf) {
        zebutil::LogMsgLn("CProfiBusDPV1Port::Rcv - NULL Pointer in DataToRcv!");
        return kInvalidArgument;
    }
    if (max == 0) {
        zebutil::LogMsgLn("CProfiBusDPV1Port::Rcv - NULL value in MaxNrOfBytesToRcv!");
        return kOk;
    }
    if (!ValidSlotIndex(slotIndex)) {
        zebutil::LogMsgLn("CProfiBusDPV1Port::Rcv - illegal Parameters");
        return kInvalidArgument;
    }
    CStackCS lock(m_PortCS);
    DWORD code = kOk;
    DWORD none = 0;
    if (TransferRefused(max, none, code))
        return code;
    dpc2_rw_block block{};
    SetSlotIndex(block, m_ConnRef, slotIndex);
    // The full 240 bytes are asked for whatever max is; the cut to the caller's buffer follows
    // after the read.
    block.length = BYTE(kMaxData);
    if (DLL().dpc2_read(kLibraryTimeout, &block) != 0)
        return DPC2EC(block.error);
    // A longer length than the area holds is not believed; bytes beyond max are dropped.
    got = std::min({DWORD(block.length), kMaxData, max});
    std::memcpy(buf, block.data, got);
    return RcvPostProc(buf, got, kOk);
}

DWORD CProfiBusDPV1Port::Flush(bool send, bool receive, int)
{
    if (GetState() != PortOpen)
        return kPortNotOpen;
    DWORD code = kOk;
    if (LineBroken(code))
        return code;
    return FlushPostProc(send, receive, kOk);
}

// With dataReady given, a wait of 1000 ms is cut to 2 ms so that the caller soon tries Rcv again;
// without it the full time is waited.
DWORD CProfiBusDPV1Port::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady)
{
    // Nothing signals a reply: a reader polls the slot.
    return CPort::WaitForPortEv(dataReady ? std::min<DWORD>(ms, 2) : ms, ov, dataReady);
}
