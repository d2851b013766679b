/*
 * Operates DP slaves through one master board: it claims the board, reads bus timing and output
 * lengths, and turns sends and receives into calls of a loaded board library. The library and the
 * list of claimed boards are shared by the ports of the process and guarded by a static lock. Each
 * port has a single request block, m_Interface, which carries both the question and the answer of
 * a call, so the port lock must span filling it, calling and reading the result. InitDP has to
 * succeed before any transfer, because it obtains the board reference that Prepare puts into later
 * requests. Opening and closing complete within the starting call.
 */
#include "COMM/ports/ProfiBusDPPort.h"

#include "COMM/config/ByteArrayEx.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusDPDLL.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusText.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace comm;

namespace {

constexpr BYTE kBoardMarker = 0x50;  // 'P' beside the board number before dpn_init
constexpr BYTE kMaxBoard = 4;
constexpr BYTE kLowestHighestSlave = 8;
constexpr BYTE kReadRoom = 255;
// Access marks that InitDP writes into the request data at the index of the slave's address.
constexpr BYTE kReadOnlyMark = 1;
constexpr BYTE kReadWriteMark = 2;
constexpr DWORD kDefaultIdleTime = 1000;
constexpr DWORD kMinIdleDelay = 500;
constexpr DWORD kMaxIdleDelay = 10000;
constexpr DWORD kDefaultIdleDelay = 1000;
constexpr size_t kErrTextLimit = 199;
// Bit rates of the baud-rate codes 0 to 10 of the bus parameters.
constexpr DWORD kBaudRates[] = {9600, 19200, 93750, 187500, 500000, 375000, 750000, 1500000, 3000000, 6000000, 12000000};

// One claimed board; the entry's existence is the claim, and the reference stays zero until InitDP
// has finished.
struct BoardInfoTp {
    std::string name;
    BYTE reference[2] = {};
};

// What all DP ports of the process share.
struct DPStaticsTp {
    CCriticalSection m_StaticCS;
    std::unique_ptr<CProfiBusDPDLL> m_DLL;
    std::vector<BoardInfoTp> m_BoardInfos;
    std::string libraryName = CProfiBusDPDLL::kDefaultName;
};

// Created on first use, which C++ makes thread-safe for a local static, so no order of static
// initialisation matters.
DPStaticsTp& Statics()
{
    static DPStaticsTp statics;
    return statics;
}

std::string BoardName(int board)
{
    char name[32];
    std::snprintf(name, sizeof name, "_Board_Nr_%i", board);
    return name;
}

// The caller must hold m_StaticCS for as long as it uses the iterator, since adding or erasing a
// board invalidates it.
std::vector<BoardInfoTp>::iterator FindBoard(int board)
{
    std::vector<BoardInfoTp>& boards = Statics().m_BoardInfos;
    const std::string name = BoardName(board);
    return std::find_if(boards.begin(), boards.end(), [&](const BoardInfoTp& b) { return b.name == name; });
}

// Reserves the board for one port; false when another port has it. The
// reference follows once the board is initialised.
bool ClaimBoard(int board)
{
    // Search and insertion happen under one lock, so two ports cannot both claim the same board.
    CStackCS lock(Statics().m_StaticCS);
    if (FindBoard(board) != Statics().m_BoardInfos.end())
        return false;
    Statics().m_BoardInfos.push_back({BoardName(board), {}});
    return true;
}

void DPSetBoardRef(int board, const BYTE (&reference)[2])
{
    CStackCS lock(Statics().m_StaticCS);
    auto it = FindBoard(board);
    if (it != Statics().m_BoardInfos.end())
        std::memcpy(it->reference, reference, sizeof reference);
}

// Gives the claim back; does nothing when the board is not in the list.
void DPResetBoardRef(int board)
{
    CStackCS lock(Statics().m_StaticCS);
    auto it = FindBoard(board);
    if (it != Statics().m_BoardInfos.end())
        Statics().m_BoardInfos.erase(it);
}

bool SlvInDataExchange(BYTE state) { return state == 2 || state == 3; }

}  // namespace

// Loads the library once for the process; further calls find it and return kOk.
DWORD CProfiBusDPPort::LoadDLL()
{
    DPStaticsTp& statics = Statics();
    CStackCS lock(statics.m_StaticCS);
    if (statics.m_DLL)
        return kOk;
    auto dll = std::make_unique<CProfiBusDPDLL>();
    if (DWORD err = dll->Init(statics.libraryName))
        return err;
    // Stored only after Init succeeded, so a failed load leaves nothing behind and the next call
    // tries again.
    statics.m_DLL = std::move(dll);
    return kOk;
}

// A library that is already loaded stays in use until ReleaseAPI unloads it; a null name restores
// the default.
void CProfiBusDPPort::UseBoardLibrary(const char* name)
{
    CStackCS lock(Statics().m_StaticCS);
    Statics().libraryName = name ? name : CProfiBusDPDLL::kDefaultName;
}

void CProfiBusDPPort::ReleaseAPI()
{
    DPStaticsTp& statics = Statics();
    CStackCS lock(statics.m_StaticCS);
    if (!statics.m_DLL)
        return;
    // The boards are reset through the library, so this must come before it is unloaded. The
    // claims stay in the list and are given back by the ports that hold them.
    for (const BoardInfoTp& board : statics.m_BoardInfos) {
        dpn_interface request{};
        std::memcpy(request.board_ref, board.reference, sizeof request.board_ref);
        statics.m_DLL->dpn_reset(&request);
    }
    statics.m_DLL.reset();
}

CProfiBusDPPort::~CProfiBusDPPort()
{
    // Comes first because the monitor thread belongs to this object and must not outlive it.
    StopSlvMonitorCycle();
    {
        CStackCS lock(m_PortCS);
        if (IsInitialized())
            SetState(PortClosed);
    }
    Destroy();
    // Set only at the end of a successful InitDP, so a port that failed to initialise resets
    // nothing here.
    if (m_Board) {
        DPResetBoardRef(m_Board);
        CStackCS lock(Statics().m_StaticCS);
        // ReleaseAPI may have unloaded the library already; it has then reset the board itself.
        if (Statics().m_DLL) {
            Prepare(0, 0);
            Call(&CProfiBusDPDLL::dpn_reset);
        }
    }
}

// Translates the text properties into the arguments of InitDP. The given text is parsed only while
// no properties are set, and a missing board number means board 1.
DWORD CProfiBusDPPort::Init(const char* config)
{
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    unsigned long board = 1;
    const std::string boardText = m_Properties.Get("BoardNr");
    // The limit keeps the later cast to BYTE exact; InitDP narrows the range to 1 to 4.
    if (!boardText.empty() && !ReadDecimal(boardText, 255, board))
        return kDPBadBoard;
    CByteArrayEx readOnly;
    CByteArrayEx readWrite;
    const std::string readOnlyText = m_Properties.Get("ReadOnlyDevices");
    const std::string readWriteText = m_Properties.Get("ReadWriteDevices");
    if (readOnly.FromString(readOnlyText.c_str()) != kOk || readWrite.FromString(readWriteText.c_str()) != kOk)
        return kDPBadSlave;
    unsigned long idleDelay = 0;
    // A missing or unreadable delay becomes 0, which lies outside the accepted range and so
    // selects the default in InitDP.
    if (!ReadDecimal(m_Properties.Get("KorQAMIdleDelay"), 0xFFFFFFFF, idleDelay))
        idleDelay = 0;
    return InitDP(readOnlyText.empty() ? nullptr : &readOnly, readWriteText.empty() ? nullptr : &readWrite,
                  BYTE(board), DWORD(idleDelay));
}

// Claims and starts the board, then reads what later calls rely on: the board reference, the idle
// time and the slaves' output lengths. Once the board is claimed, each failing exit gives the
// claim back.
DWORD CProfiBusDPPort::InitDP(const std::vector<BYTE>* readOnly, const std::vector<BYTE>* readWrite, BYTE board,
                              DWORD idleDelay)
{
    if (board == 0 || board > kMaxBoard)
        return kDPBadBoard;
    // Before the board is touched: the request block belongs to the board in use.
    if (IsInitialized())
        return kPortAlreadyInitialized;
    if (!ClaimBoard(board))
        return kDPBoardInUse;
    CStackCS lock(m_PortCS);
    DWORD result = LoadDLL();
    if (result != kOk) {
        DPResetBoardRef(board);
        return result;
    }

    std::memset(&m_Interface, 0, sizeof m_Interface);
    // There is no reference yet, so the block carries the board number and the marker; dpn_init
    // puts the reference in their place.
    m_Interface.board_ref[0] = board;
    m_Interface.board_ref[1] = kBoardMarker;
    const std::vector<BYTE> none;
    for (BYTE address : readOnly ? *readOnly : none)
        if (address < kSlaveCount)
            m_Interface.data[address] = kReadOnlyMark;
    // Runs after the read-only list, so an address in both lists ends up as read-write. Addresses
    // of 126 and above are ignored in both.
    for (BYTE address : readWrite ? *readWrite : none)
        if (address < kSlaveCount)
            m_Interface.data[address] = kReadWriteMark;
    BYTE highest = kLowestHighestSlave;
    // Finds the highest marked address but does not go below 8. Addresses 3 and 20 give 20 and a
    // length of 21, since counting starts at 0; address 3 alone gives 8 and a length of 9.
    for (BYTE address = kSlaveCount - 1; address > kLowestHighestSlave; --address) {
        if (m_Interface.data[address]) {
            highest = address;
            break;
        }
    }
    m_Interface.length = highest + 1;
    m_HighestSlave = highest;
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_init)) {
        DPResetBoardRef(board);
        return CProfiBusDPDLL::DPEC(dp);
    }
    // Saved at once, because Prepare clears the block before each later call and fills in this
    // copy.
    std::memcpy(m_Reference, m_Interface.board_ref, sizeof m_Reference);

    m_MaxIdleTime = kDefaultIdleTime;
    Prepare(0, kReadRoom);
    // If the read fails or the baud-rate code lies outside the table, the default idle time stays.
    if (Call(&CProfiBusDPDLL::dpn_read_bus_par) == 0 && m_Interface.data[3] < std::size(kBaudRates)) {
        DWORD rotation = 0;
        // Bytes 12 to 15 hold the value with the lowest byte first, so the loop starts at the top
        // one.
        for (int i = 3; i >= 0; --i)
            rotation = rotation << 8 | m_Interface.data[12 + i];
        // Converts bit times to milliseconds: 30000 at code 7, 1500000 bit/s, gives 30000 * 1000 /
        // 1500000 = 20. The product is formed in 64 bits because it would overflow 32 bits above
        // about 4.29 million bit times.
        m_MaxIdleTime = DWORD(uint64_t(rotation) * 1000 / kBaudRates[m_Interface.data[3]]);
    }

    // Slaves that are not in the read-write list keep an output length of 0, and Send refuses
    // those. A failed read has the same effect for its slave but does not fail the initialisation.
    for (BYTE address : readWrite ? *readWrite : none) {
        if (address >= kSlaveCount)
            continue;
        Prepare(address, kReadRoom, DPN_SLV_CONFIGURATION);
        if (Call(&CProfiBusDPDLL::dpn_read_slv_par) != 0)
            zebutil::LogMsgLn("CProfiBusDPPort::InitPB - Failed to compute SlvOutLen.");
        else
            m_OutLen[address] = SlvOutLen(m_Interface);
    }

    m_PropertyFlags |= kPropWholeReplies;
    // Accepts 500 to 10000 ms; anything else, including the 0 from Init, becomes 1000.
    m_IdleDelay = idleDelay >= kMinIdleDelay && idleDelay <= kMaxIdleDelay ? idleDelay : kDefaultIdleDelay;
    result = CPort::Init(nullptr);
    if (result != kOk) {
        // The board is already running at this point, so it is reset before the claim is given
        // back.
        Prepare(0, 0);
        Call(&CProfiBusDPDLL::dpn_reset);
        DPResetBoardRef(board);
        return result;
    }
    // Lets ReleaseAPI reset this board without access to the port.
    DPSetBoardRef(board, m_Reference);
    m_Board = board;
    return kOk;
}

// Adds up the output bytes from the identifier bytes of a slave's configuration. The index
// advances by a varying amount, since special identifiers bring further bytes with them.
BYTE CProfiBusDPPort::SlvOutLen(const dpn_interface& request)
{
    BYTE sum = 0;
    const int length = request.length;
    for (int i = 0; i < length;) {
        const BYTE id = request.data[i++];
        if (id & 0x30) {
            // General identifier: bit 5 output, bits 0-3 length - 1, bit 6 words.
            if (id & 0x20)
                sum += BYTE(((id & 0x0F) + 1) * (id & 0x40 ? 2 : 1));
            continue;
        }
        // Special identifier: length bytes and manufacturer bytes follow.
        if (id & 0x80) {
            // Guards against a configuration that ends right after the identifier.
            if (i < length) {
                const BYTE out = request.data[i];
                // A length byte of 0x43 stands for 4 words and adds (3 + 1) * 2 = 8 bytes.
                sum += BYTE(((out & 0x3F) + 1) * (out & 0x40 ? 2 : 1));
            }
            ++i;
        }
        // Skips the manufacturer bytes, whose number is in the low four bits, and then the input
        // length byte if bit 6 announces one.
        i += id & 0x0F;
        if (id & 0x40)
            ++i;
    }
    return sum;
}

BYTE CProfiBusDPPort::SlvOutLen(BYTE slave) { return slave < kSlaveCount ? m_OutLen[slave] : 0; }

// Must precede each call, because the library writes its answer into the same block. The kind
// travels in slv_state and selects what dpn_read_slv_par reads.
void CProfiBusDPPort::Prepare(BYTE slave, BYTE length, BYTE kind)
{
    std::memset(&m_Interface, 0, sizeof m_Interface);
    std::memcpy(m_Interface.board_ref, m_Reference, sizeof m_Reference);
    m_Interface.slave = slave;
    m_Interface.length = length;
    m_Interface.slv_state = kind;
}

// The library must be loaded; callers treat 0 as success and translate other results with DPEC.
WORD CProfiBusDPPort::Call(dpn_function* CProfiBusDPDLL::*entry)
{
    return (Statics().m_DLL.get()->*entry)(&m_Interface);
}

// Judges the status fields left by the last call, so it has to be asked before the block is
// prepared again.
bool CProfiBusDPPort::DataValid() const
{
    return (m_Interface.slv_status == 0xC0 || m_Interface.slv_status == 0x80) &&
           SlvInDataExchange(m_Interface.slv_state);
}

void CProfiBusDPPort::LogFailure(const std::string& what, DWORD code)
{
    zebutil::LogMsgLn("%s ErrCode: >>%s<<.", what.c_str(), ErrTextForLog(code, kErrTextLimit).c_str());
}

// Overwrites m_Interface, so a caller must fill in its own request afterwards. Send calls this
// with m_PortCS held, which means the lock has to admit the same thread twice.
bool CProfiBusDPPort::SlvOnline(BYTE slave)
{
    CStackCS lock(m_PortCS);
    Prepare(slave, kReadRoom, DPN_SLV_STATE);
    return Call(&CProfiBusDPDLL::dpn_read_slv_par) == 0 && m_Interface.slv_status == 0xC0 &&
           SlvInDataExchange(m_Interface.slv_state);
}

DWORD CProfiBusDPPort::StartOpenJob(CommResTp& res, const char* cfg)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartOpenJob(res, cfg))
        return err;
    // There is no connection to wait for, so the job ends here: the state is set first, then the
    // port event is triggered and the result entered.
    SetState(PortOpen);
    TriggerPortEv(0);
    SetJobEndRes(kOk);
    return kOk;
}

DWORD CProfiBusDPPort::StartCloseJob(CommResTp& res)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartCloseJob(res))
        return err;
    SetState(PortClosed);
    TriggerPortEv(0);
    SetJobEndRes(kOk);
    return kOk;
}

// Writes the slave's output area in one call. The parameter checks need only fixed data and run
// before the lock; the state checks run under it.
DWORD CProfiBusDPPort::Send(void* data, DWORD len, DWORD& sent, COverlapped*, int slave)
{
    sent = 0;
    if (len == 0)
        return kOk;
    if (!data) {
        zebutil::LogMsgLn("CProfiBusDPPort::Send - NULL Pointer in DataToSend!");
        return kInvalidArgument;
    }
    // An output length of 0 marks a slave that was not set up for writing.
    if (slave < 0 || slave >= kSlaveCount || m_OutLen[slave] == 0)
        return kDPBadSlave;
    const BYTE outLen = m_OutLen[slave];
    if (len > outLen)
        return kDPTooMuchData;
    CStackCS lock(m_PortCS);
    DWORD code = kOk;
    DWORD none = 0;
    if (TransferRefused(len, none, code))
        return code;
    if (!SlvOnline(BYTE(slave)))
        return kDPSlaveNotReady;
    // The full output area is sent: 4 bytes for a slave with 16 output bytes are followed by 12
    // zeros.
    Prepare(BYTE(slave), outLen);
    std::memcpy(m_Interface.data, data, len);
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_out_slv)) {
        code = CProfiBusDPDLL::DPEC(dp);
        LogFailure("CProfiBusDPPort::Send - Failed to send bytes.", code);
        return code;
    }
    sent = len;
    return SendPostProc(data, sent, kOk);
}

// Copies the slave's current input area as a whole. If the buffer is too small, nothing is copied
// and got stays 0.
DWORD CProfiBusDPPort::Rcv(void* buf, DWORD max, DWORD& got, int slave)
{
    got = 0;
    if (slave < 0 || slave >= kSlaveCount)
        return kDPBadSlave;
    if (!buf) {
        zebutil::LogMsgLn("CProfiBusDPPort::Rcv - NULL Pointer in DataToRcv!");
        return kInvalidArgument;
    }
    if (max == 0) {
        zebutil::LogMsgLn("CProfiBusDPPort::Rcv - NULL value in MaxNrOfBytesToRcv!");
        return kOk;
    }
    CStackCS lock(m_PortCS);
    DWORD code = kOk;
    DWORD none = 0;
    if (TransferRefused(max, none, code))
        return code;
    // Asks for the largest length; the call then puts the real length into the block.
    Prepare(BYTE(slave), kReadRoom);
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_in_slv)) {
        if (dp == kDPResultBadSlave)
            return kDPBadSlave;
        code = CProfiBusDPDLL::DPEC(dp);
        LogFailure("CProfiBusDPPort::Rcv - Failed to receive bytes.", code);
        return code;
    }
    if (!DataValid())
        return kDPSlaveNotReady;
    if (max < m_Interface.length) {
        zebutil::LogMsgLn("CProfiBusDPPort::Rcv - Failed to receive bytes. Insufficient buffer space!");
        return 1;
    }
    got = m_Interface.length;
    std::memcpy(buf, m_Interface.data, got);
    return RcvPostProc(buf, got, kOk);
}

DWORD CProfiBusDPPort::Flush(bool send, bool receive, int)
{
    if (GetState() != PortOpen)
        return kPortNotOpen;
    return FlushPostProc(send, receive, kOk);
}

DWORD CProfiBusDPPort::MaxIdleTime() { return IsInitialized() ? m_MaxIdleTime : kDefaultIdleTime; }

DWORD CProfiBusDPPort::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady)
{
    // Nothing signals new input: a reader polls the slave.
    return CPort::WaitForPortEv(dataReady ? std::min<DWORD>(ms, 1) : ms, ov, dataReady);
}

// Reads back the slave's output area. On entry len is the room in buf, on success the number of
// bytes copied; on failure it is unchanged.
DWORD CProfiBusDPPort::GetOutData(BYTE slave, void* buf, WORD& len)
{
    CStackCS lock(m_PortCS);
    if (GetState() != PortOpen)
        return kPortNotOpen;
    if (!buf) {
        zebutil::LogMsgLn("CProfiBusDPPort::GetOutData - NULL Pointer in Buffer!");
        return kInvalidArgument;
    }
    Prepare(slave, kReadRoom);
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_read_slv)) {
        const DWORD code = CProfiBusDPDLL::DPEC(dp);
        LogFailure("CProfiBusDPPort::GetOutData - Failed to read bytes.", code);
        return code;
    }
    if (len < m_Interface.length) {
        zebutil::LogMsgLn("CProfiBusDPPort::GetOutData - Insufficient Buffer space");
        return 1;
    }
    len = m_Interface.length;
    std::memcpy(buf, m_Interface.data, len);
    return kOk;
}

// Works on a port that is not initialised too: it then starts the board for the search and resets
// it at the end. An initialised port uses the reference it already has.
DWORD CProfiBusDPPort::GetSlaveAddresses(std::vector<BYTE>& list, int identNumber, BYTE board)
{
    list.clear();
    if (board == 0 || board > kMaxBoard)
        return kDPBadBoard;
    CStackCS lock(m_PortCS);
    if (DWORD err = LoadDLL())
        return err;
    const bool own = !IsInitialized();
    if (own) {
        std::memset(&m_Interface, 0, sizeof m_Interface);
        m_Interface.board_ref[0] = board;
        m_Interface.board_ref[1] = kBoardMarker;
        // Covers the whole address range, with no slave marked as read-only or read-write.
        m_Interface.length = kSlaveCount;
        if (WORD dp = Call(&CProfiBusDPDLL::dpn_init))
            return CProfiBusDPDLL::DPEC(dp);
        std::memcpy(m_Reference, m_Interface.board_ref, sizeof m_Reference);
    }
    for (BYTE address = 0; address < kSlaveCount; ++address) {
        Prepare(address, kReadRoom, DPN_SLV_PARAMETERS);
        // Addresses that give no parameters, or too few to contain an ident number, are left out
        // without an error.
        if (Call(&CProfiBusDPDLL::dpn_read_slv_par) != 0 || m_Interface.length <= 5)
            continue;
        // The high byte comes first: 0x08 and 0x2A give 0x082A.
        const int ident = m_Interface.data[2] << 8 | m_Interface.data[3];
        if (identNumber == -1 || identNumber == ident)
            list.push_back(address);
    }
    if (own) {
        Prepare(0, 0);
        Call(&CProfiBusDPDLL::dpn_reset);
    }
    return kOk;
}

DWORD CProfiBusDPPort::GetSlvStates(BYTE (&states)[kSlaveCount], WORD& len)
{
    // Cleared up front, so on failure, and beyond len on success, the entries read as 0.
    std::memset(states, 0, sizeof states);
    len = 0;
    if (!IsInitialized())
        return kPortNotInitialized;
    CStackCS lock(m_PortCS);
    Prepare(0, kSlaveCount);
    if (WORD dp = Call(&CProfiBusDPDLL::dpn_read_sys_info))
        return CProfiBusDPDLL::DPEC(dp);
    // Limits the copy to the 126 entries of the caller's array, whatever length the board reports.
    len = std::min<WORD>(m_Interface.length, kSlaveCount);
    std::memcpy(states, m_Interface.data, len);
    return kOk;
}
