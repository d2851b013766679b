// A simulated DP master board library: boards 1-4, each with the slaves a
// test sets up; recorder slaves answer telegrams written to their output
// area in their input area.
#pragma GCC visibility push(default)
#include "COMM/ports/ProfiBusBoardApi.h"
#include "SIM/dpboard/SimDPControl.h"
#pragma GCC visibility pop

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr int kBoards = 4;
constexpr uint8_t kBoardMarker = 0x50;
// dpn_init puts this in board_ref[1] in place of kBoardMarker, and the other entries accept a
// board only with it.
constexpr uint8_t kReferenceHigh = 0xD0;
constexpr size_t kEntrySize = 12;
constexpr size_t kFirstEntry = 12;

struct Slave {
    uint16_t ident = 0;
    std::vector<uint8_t> config;
    // Data exchange, as InDataExchange sees it, so a new slave takes output at once.
    uint8_t state = 2;
    uint8_t status = 0xC0;
    std::vector<uint8_t> output;
    std::vector<uint8_t> input;
    uint32_t inReads = 0;
    // When null, telegrams go straight to the built-in measured-value service.
    simdp_answer_function* answer = nullptr;
    void* context = nullptr;
    uint8_t header[3] = {};
    std::deque<std::vector<uint8_t>> values;
    bool hold = false;
    bool unanswered = false;  // written while held
};

struct Board {
    bool initialised = false;
    uint8_t baudCode = 6;
    uint32_t targetRotation = 0;
    uint32_t resets = 0;
    std::vector<uint8_t> marks;  // of the last dpn_init
    std::map<uint8_t, Slave> slaves;
};

struct Failure {
    uint16_t result = 0;
    int times = 0;
};

struct Sim {
    std::mutex lock;
    // Indexed by board number directly, so element 0 stays unused.
    Board boards[kBoards + 1];
    Failure failures[SIMDP_ENTRY_COUNT];
    uint32_t calls[SIMDP_ENTRY_COUNT] = {};
};

// The one state behind all entries and control functions, built on first use. Exported functions
// take its lock and the helpers below rely on that; the mutex is not recursive, so no exported
// function may call another while it holds the lock.
Sim& S()
{
    static Sim sim;
    return sim;
}

// Input and output lengths from DP configuration identifiers.
void AreaLengths(const std::vector<uint8_t>& config, size_t& in, size_t& out)
{
    in = out = 0;
    // The low six bits hold the count less one and 0x40 doubles it for words: 0x47 is (7 + 1) * 2
    // = 16 bytes.
    auto lengthByte = [](uint8_t b) { return size_t((b & 0x3F) + 1) * (b & 0x40 ? 2 : 1); };
    for (size_t i = 0; i < config.size();) {
        const uint8_t id = config[i++];
        // The compact form holds everything in one byte: 0x71 is two words, 4 bytes, and as both
        // direction bits are set it counts as 4 in and 4 out.
        if (id & 0x30) {
            const size_t n = size_t((id & 0x0F) + 1) * (id & 0x40 ? 2 : 1);
            if (id & 0x10)
                in += n;
            if (id & 0x20)
                out += n;
            continue;
        }
        // The special form is followed by its length bytes: 0xC0 0x03 0x47 gives 4 bytes out, then
        // 16 bytes in.
        const int kind = id >> 6;  // 1 input, 2 output, 3 both (output first)
        if ((kind & 2) && i < config.size())
            out += lengthByte(config[i++]);
        if ((kind & 1) && i < config.size())
            in += lengthByte(config[i++]);
        // The low four bits count further bytes that say nothing about lengths. Jumping past the
        // end is harmless, as the loop condition then ends the walk.
        i += id & 0x0F;
    }
}

Board* BoardOf(int number) { return number >= 1 && number <= kBoards ? &S().boards[number] : nullptr; }

// A reference is good only between dpn_init and dpn_reset; board_ref[0] still holds the plain
// board number.
Board* BoardByReference(const dpn_interface* r)
{
    if (r->board_ref[1] != kReferenceHigh)
        return nullptr;
    Board* board = BoardOf(r->board_ref[0]);
    return board && board->initialised ? board : nullptr;
}

// Serves the control functions, so it does not ask for an initialised board: tests can set slaves
// up before dpn_init.
Slave* SlaveOf(int board, uint8_t address)
{
    Board* b = BoardOf(board);
    if (!b)
        return nullptr;
    auto it = b->slaves.find(address);
    return it == b->slaves.end() ? nullptr : &it->second;
}

bool Failing(int entry, uint16_t& result)
{
    Failure& f = S().failures[entry];
    if (f.times == 0)
        return false;
    // Counts down only positive values; a negative one is left alone and so fails for ever.
    if (f.times > 0)
        --f.times;
    result = f.result;
    return true;
}

void SetInput(Slave& slave, const uint8_t* bytes, size_t n)
{
    // Clearing first keeps the tail of a longer, older input from showing behind a shorter new
    // one. Bytes beyond the area are cut off.
    std::fill(slave.input.begin(), slave.input.end(), 0);
    std::copy(bytes, bytes + std::min(n, slave.input.size()), slave.input.begin());
}

// The built-in measured-value service: counter, status 0, 0x20, the date
// header at 9-11 and as many queued entries as the input area holds.
void AnswerValues(Slave& slave, uint8_t counter)
{
    std::vector<uint8_t> reply(slave.input.size(), 0);
    // Without room for the 12 bytes before the first entry the telegram gets no reply and the
    // input area stays as it was.
    if (reply.size() < kFirstEntry)
        return;
    reply[0] = counter;
    reply[2] = 0x20;
    std::copy(slave.header, slave.header + 3, reply.begin() + 9);
    // Only whole entries go in: a 40-byte area takes two, at 12 and 24, and the rest stay queued
    // for the next telegram. With an empty queue the reply is just the header.
    for (size_t at = kFirstEntry; at + kEntrySize <= reply.size() && !slave.values.empty(); at += kEntrySize) {
        std::copy(slave.values.front().begin(), slave.values.front().end(), reply.begin() + long(at));
        slave.values.pop_front();
    }
    SetInput(slave, reply.data(), reply.size());
}

void Answer(Slave& slave)
{
    const std::vector<uint8_t>& request = slave.output;
    // Set anew for each telegram, so it is also cleared when simdp_hold_replies calls here after
    // the hold ends.
    slave.unanswered = slave.hold;
    if (slave.hold || request.size() < 3 || slave.input.size() < 3)
        return;
    long n = -1;
    std::vector<uint8_t> reply(slave.input.size(), 0);
    // The callback writes its status to byte 1 and its payload from byte 3. Only the sign of its
    // result matters here: the whole zeroed area goes out, whatever payload length it returns.
    if (slave.answer)
        n = slave.answer(slave.context, request.data(), request.size(), reply.data() + 1, reply.data() + 3,
                          reply.size() - 3);
    if (n < 0) {
        // Other telegrams get no reply at all, and the previous input stays readable.
        if (request[1] == 0x04 && request[2] == 0x20)
            AnswerValues(slave, request[0]);
        return;
    }
    // Bytes 0 and 2 echo the request, so a reader can match the reply to its telegram.
    reply[0] = request[0];
    reply[2] = request[2];
    SetInput(slave, reply.data(), reply.size());
}

// Common frame of the board entries: lock, count, forced failure, then body. The count comes
// first, so simdp_calls includes failed calls, and a forced failure leaves the request untouched.
template <class Fn>
uint16_t Entry(int entry, dpn_interface* r, Fn body)
{
    std::lock_guard guard(S().lock);
    ++S().calls[entry];
    uint16_t result = 0;
    if (Failing(entry, result))
        return result;
    if (!r)
        return SIMDP_RESULT_BAD_BOARD;
    return body(*r);
}

// Adds the lookups for entries that address a slave. The board is checked before the slave, so a
// stale reference gives SIMDP_RESULT_BAD_BOARD even when the address is unknown too.
template <class Fn>
uint16_t SlaveEntry(int entry, dpn_interface* r, Fn body)
{
    return Entry(entry, r, [&](dpn_interface& request) -> uint16_t {
        Board* board = BoardByReference(&request);
        if (!board)
            return SIMDP_RESULT_BAD_BOARD;
        auto it = board->slaves.find(request.slave);
        if (it == board->slaves.end())
            return SIMDP_RESULT_NO_SLAVE;
        return body(request, it->second);
    });
}

void Reply(dpn_interface& r, const Slave& slave, const std::vector<uint8_t>& bytes)
{
    // On entry r.length is the room the caller offers, on return the bytes copied, so a caller
    // must set it again before each call. Longer data is cut without an error.
    const size_t n = std::min({bytes.size(), size_t(r.length), sizeof r.data});
    std::copy_n(bytes.begin(), n, r.data);  // an empty reply has no data() to copy from
    r.length = uint8_t(n);
    r.slv_state = slave.state;
    r.slv_status = slave.status;
}

bool InDataExchange(const Slave& slave) { return slave.state == 2 || slave.state == 3; }

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

uint16_t dpn_init(dpn_interface* r)
{
    return Entry(SIMDP_INIT, r, [](dpn_interface& request) -> uint16_t {
        Board* board = BoardOf(request.board_ref[0]);
        if (request.board_ref[1] != kBoardMarker || !board)
            return SIMDP_RESULT_BAD_BOARD;
        // Slaves, bus parameters and the reset count are kept, so a board can be initialised again
        // after a reset.
        board->initialised = true;
        board->marks.assign(request.data, request.data + request.length);
        request.board_ref[1] = kReferenceHigh;
        return 0;
    });
}

uint16_t dpn_reset(dpn_interface* r)
{
    return Entry(SIMDP_RESET, r, [](dpn_interface& request) -> uint16_t {
        Board* board = BoardByReference(&request);
        if (!board)
            return SIMDP_RESULT_BAD_BOARD;
        // Counts only resets that reach an initialised board; a second one in a row is refused
        // above.
        ++board->resets;
        board->initialised = false;
        return 0;
    });
}

uint16_t dpn_read_bus_par(dpn_interface* r)
{
    return Entry(SIMDP_READ_BUS_PAR, r, [](dpn_interface& request) -> uint16_t {
        Board* board = BoardByReference(&request);
        if (!board)
            return SIMDP_RESULT_BAD_BOARD;
        std::memset(request.data, 0, sizeof request.data);
        request.data[3] = board->baudCode;
        // Lowest byte first: 0x00012345 is stored as 45 23 01 00 in bytes 12 to 15.
        for (int i = 0; i < 4; ++i)
            request.data[12 + i] = uint8_t(board->targetRotation >> (8 * i));
        request.length = 32;
        return 0;
    });
}

uint16_t dpn_read_slv_par(dpn_interface* r)
{
    return SlaveEntry(SIMDP_READ_SLV_PAR, r, [](dpn_interface& request, Slave& slave) -> uint16_t {
        // On entry slv_state selects what to read, but Reply overwrites it with the slave's state,
        // so it has to be set before every call.
        switch (request.slv_state) {
        case DPN_SLV_STATE:
            Reply(request, slave, {});
            return 0;
        case DPN_SLV_PARAMETERS:
            // The ident number goes high byte first, in bytes 2 and 3.
            Reply(request, slave, {0x88, 0x01, uint8_t(slave.ident >> 8), uint8_t(slave.ident), 0x0B, 0x00, 0x00});
            return 0;
        case DPN_SLV_CONFIGURATION:
            Reply(request, slave, slave.config);
            return 0;
        default:
            return SIMDP_RESULT_NO_SLAVE;
        }
    });
}

uint16_t dpn_out_slv(dpn_interface* r)
{
    return SlaveEntry(SIMDP_OUT_SLV, r, [](dpn_interface& request, Slave& slave) -> uint16_t {
        // Length is checked before state, so a wrong length is reported even for a slave outside
        // data exchange.
        if (request.length != slave.output.size())
            return SIMDP_RESULT_BAD_LENGTH;
        if (!InDataExchange(slave))
            return SIMDP_RESULT_NOT_READY;
        slave.output.assign(request.data, request.data + request.length);
        // The answer is made within this call, so unless replies are held the next dpn_in_slv
        // already sees it.
        Answer(slave);
        return 0;
    });
}

uint16_t dpn_in_slv(dpn_interface* r)
{
    return SlaveEntry(SIMDP_IN_SLV, r, [](dpn_interface& request, Slave& slave) -> uint16_t {
        // Counts reads that reached the slave, whereas simdp_calls also counts refused and failed
        // ones.
        ++slave.inReads;
        Reply(request, slave, slave.input);
        return 0;
    });
}

uint16_t dpn_read_slv(dpn_interface* r)
{
    return SlaveEntry(SIMDP_READ_SLV, r, [](dpn_interface& request, Slave& slave) -> uint16_t {
        Reply(request, slave, slave.output);
        return 0;
    });
}

uint16_t dpn_read_sys_info(dpn_interface* r)
{
    return Entry(SIMDP_READ_SYS_INFO, r, [](dpn_interface& request) -> uint16_t {
        Board* board = BoardByReference(&request);
        if (!board)
            return SIMDP_RESULT_BAD_BOARD;
        // One byte per address from 0 to 125; 0 marks an address without a slave.
        std::vector<uint8_t> states(126, 0);
        for (const auto& [address, slave] : board->slaves)
            if (address < states.size())
                states[address] = slave.state;
        const size_t n = std::min<size_t>(request.length, states.size());
        if (n)  // an empty copy may come with null pointers
            std::memcpy(request.data, states.data(), n);
        request.length = uint8_t(n);
        return 0;
    });
}

void simdp_clear(void)
{
    std::lock_guard guard(S().lock);
    // Emptied member by member because the mutex, held here, cannot be assigned. Boards lose their
    // initialised mark, so references handed out earlier stop working.
    for (Board& board : S().boards)
        board = Board();
    for (Failure& failure : S().failures)
        failure = Failure();
    std::fill(std::begin(S().calls), std::end(S().calls), 0);
}

void simdp_set_bus(uint8_t board, uint8_t baudCode, uint32_t targetRotation)
{
    std::lock_guard guard(S().lock);
    if (Board* b = BoardOf(board)) {
        b->baudCode = baudCode;
        b->targetRotation = targetRotation;
    }
}

void simdp_add_slave(uint8_t board, uint8_t address, uint16_t ident, const uint8_t* config, size_t configLength)
{
    std::lock_guard guard(S().lock);
    Board* b = BoardOf(board);
    if (!b)
        return;
    Slave slave;
    slave.ident = ident;
    slave.config.assign(config, config + configLength);
    size_t in = 0;
    size_t out = 0;
    AreaLengths(slave.config, in, out);
    // Areas stop at 255 bytes because Reply hands lengths back as a single byte.
    slave.input.assign(std::min<size_t>(in, 255), 0);
    slave.output.assign(std::min<size_t>(out, 255), 0);
    // An existing slave at the address is replaced whole, with its recorder, queued values and
    // read count.
    b->slaves[address] = slave;
}

void simdp_set_state(uint8_t board, uint8_t address, uint8_t state, uint8_t status)
{
    std::lock_guard guard(S().lock);
    if (Slave* s = SlaveOf(board, address)) {
        s->state = state;
        s->status = status;
    }
}

void simdp_set_input(uint8_t board, uint8_t address, const uint8_t* bytes, size_t length)
{
    std::lock_guard guard(S().lock);
    if (Slave* s = SlaveOf(board, address))
        SetInput(*s, bytes, length);
}

size_t simdp_get_output(uint8_t board, uint8_t address, uint8_t* buffer, size_t room)
{
    std::lock_guard guard(S().lock);
    Slave* s = SlaveOf(board, address);
    if (!s)
        return 0;
    const size_t n = std::min(room, s->output.size());
    std::copy(s->output.begin(), s->output.begin() + long(n), buffer);
    return n;
}

uint32_t simdp_in_reads(uint8_t board, uint8_t address)
{
    std::lock_guard guard(S().lock);
    Slave* s = SlaveOf(board, address);
    return s ? s->inReads : 0;
}

void simdp_fail(int entry, uint16_t result, int times)
{
    std::lock_guard guard(S().lock);
    if (entry >= 0 && entry < SIMDP_ENTRY_COUNT)
        S().failures[entry] = {result, times};
}

uint32_t simdp_resets(uint8_t board)
{
    std::lock_guard guard(S().lock);
    Board* b = BoardOf(board);
    return b ? b->resets : 0;
}

void simdp_set_recorder(uint8_t board, uint8_t address, simdp_answer_function* answer, void* context)
{
    std::lock_guard guard(S().lock);
    if (Slave* s = SlaveOf(board, address)) {
        // Only the pointer is kept, so context must stay alive until the recorder is replaced or
        // the slave is gone.
        s->answer = answer;
        s->context = context;
    }
}

void simdp_set_value_header(uint8_t board, uint8_t address, uint8_t day, uint8_t month, uint8_t year)
{
    std::lock_guard guard(S().lock);
    if (Slave* s = SlaveOf(board, address)) {
        s->header[0] = day;
        s->header[1] = month;
        s->header[2] = year;
    }
}

void simdp_queue_value(uint8_t board, uint8_t address, const uint8_t* entry)
{
    std::lock_guard guard(S().lock);
    // Always copies kEntrySize bytes, so entry must point to at least that many.
    if (Slave* s = SlaveOf(board, address))
        s->values.emplace_back(entry, entry + kEntrySize);
}

void simdp_hold_replies(uint8_t board, uint8_t address, int hold)
{
    std::lock_guard guard(S().lock);
    Slave* s = SlaveOf(board, address);
    if (!s)
        return;
    s->hold = hold != 0;
    // Only the newest telegram is answered, since each write replaced the output area; earlier
    // ones written during the hold get no reply.
    if (!s->hold && s->unanswered)
        Answer(*s);
}

uint32_t simdp_unanswered(uint8_t board, uint8_t address)
{
    std::lock_guard guard(S().lock);
    const Slave* s = SlaveOf(board, address);
    return s && s->unanswered ? 1 : 0;
}

size_t simdp_init_marks(uint8_t board, uint8_t* marks, size_t room)
{
    std::lock_guard guard(S().lock);
    Board* b = BoardOf(board);
    if (!b)
        return 0;
    std::copy(b->marks.begin(), b->marks.begin() + long(std::min(room, b->marks.size())), marks);
    // Gives the full length even when room was smaller, so a caller can tell that marks were cut
    // off.
    return b->marks.size();
}

uint32_t simdp_calls(int entry)
{
    std::lock_guard guard(S().lock);
    return entry >= 0 && entry < SIMDP_ENTRY_COUNT ? S().calls[entry] : 0;
}

}  // extern "C"
#pragma GCC visibility pop
