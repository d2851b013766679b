// A simulated DPV1 class-2 library: boards 1-4, reachable by number or by
// the access-point names a test gives them, with slaves whose slots and
// indexes hold data.
#pragma GCC visibility push(default)
#include "COMM/ports/ProfiBusBoardApi.h"
#include "SIM/dpc2board/SimDPC2Control.h"
#pragma GCC visibility pop

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kBoards = 4;
// A handle is this base plus the board number: board 2 gets 0x4C02, and BoardOfHandle subtracts
// the base to get 2 back.
constexpr uint32_t kHandleBase = 0x4C00;
// Taken from the block type itself, so the copies in dpc2_read and dpc2_write stay within the
// block's data array.
constexpr size_t kArea = sizeof(dpc2_rw_block::data);
constexpr uint8_t kDecodeDPV1 = 0x80;
constexpr uint8_t kInvalidIndex = 0xB0;  // access class, invalid index

struct Connection {
    int board;
    uint8_t slave;
};

// An error planned for one entry: a positive count runs down call by call, 0 is off and a negative
// count goes on failing.
struct Failure {
    dpc2_error error{};
    int times = 0;
};

struct Board {
    bool active = false;
    uint32_t activations = 0;
    uint32_t resets = 0;
    std::set<uint8_t> slaves;
};

// The state all entries share; each exported function holds the lock for its whole run. Boards has
// one extra element so that numbers 1 to 4 index it directly. Data is keyed by board, slave, slot
// and index, and does not depend on the slave having been added.
struct Sim {
    std::mutex lock;
    Board boards[kBoards + 1];
    std::map<std::string, int> accessPoints;
    std::map<std::tuple<int, uint8_t, uint8_t, uint8_t>, std::vector<uint8_t>> data;
    std::map<uint32_t, Connection> connections;
    uint32_t nextReference = 1;
    Failure failures[SIMDPC2_ENTRY_COUNT];
};

// Built at the first call, which C++ makes thread-safe, so no entry depends on the order of static
// initialisation.
Sim& S()
{
    static Sim sim;
    return sim;
}

dpc2_error LibraryError(uint16_t result)
{
    dpc2_error e{};
    e.error_class = 3;
    e.result = result;
    return e;
}

// Takes the entry's call; true with the error when it is to fail.
bool Failing(int entry, dpc2_error& error)
{
    // The caller holds the lock, so two threads cannot use up the same count. With times 2 the
    // first two calls fail and leave 0, and the third goes through.
    Failure& f = S().failures[entry];
    if (f.times == 0)
        return false;
    if (f.times > 0)
        --f.times;
    error = f.error;
    return true;
}

// The status alone reports the failure when the caller passes no error structure.
uint16_t Fail(dpc2_error* out, const dpc2_error& error)
{
    if (out)
        *out = error;
    return 1;
}

// Gives 0 for a handle that is not in use. Handle 0 becomes negative after the subtraction and
// fails the range check, so the board array is not touched.
int BoardOfHandle(uint32_t handle)
{
    const int board = int(handle - kHandleBase);
    return board >= 1 && board <= kBoards && S().boards[board].active ? board : 0;
}

// Activating an active board again succeeds, gives the same handle and is counted.
uint16_t Activate(int board, uint32_t* handle, dpc2_error* error)
{
    if (board < 1 || board > kBoards || !handle)
        return Fail(error, LibraryError(SIMDPC2_RESULT_NOT_ACTIVE));
    Board& b = S().boards[board];
    b.active = true;
    ++b.activations;
    *handle = kHandleBase + uint32_t(board);
    return 0;
}

// The connection of a block; null with the error set when there is none.
const Connection* ConnectionOf(uint32_t reference, dpc2_error& error)
{
    // The board must still be active: dpc2_reset leaves its connections in the map, and they are
    // refused here.
    auto it = S().connections.find(reference);
    if (it != S().connections.end() && S().boards[it->second.board].active)
        return &it->second;
    error = LibraryError(SIMDPC2_RESULT_NO_CONNECTION);
    return nullptr;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

uint16_t dpc2_activate(uint16_t board, uint16_t, uint32_t* handle, dpc2_error* error)
{
    std::lock_guard guard(S().lock);
    dpc2_error e{};
    // A planned failure comes before the checks of the arguments, so it is used up whatever the
    // caller passed.
    if (Failing(SIMDPC2_ACTIVATE, e))
        return Fail(error, e);
    return Activate(board, handle, error);
}

uint16_t dpc2_activate_name(const char* accessPoint, uint16_t, uint32_t* handle, dpc2_error* error)
{
    std::lock_guard guard(S().lock);
    dpc2_error e{};
    if (Failing(SIMDPC2_ACTIVATE_NAME, e))
        return Fail(error, e);
    // A null name is looked up as an unknown one, because a std::string key cannot be built from
    // null.
    auto it = accessPoint ? S().accessPoints.find(accessPoint) : S().accessPoints.end();
    if (it == S().accessPoints.end())
        return Fail(error, LibraryError(SIMDPC2_RESULT_NOT_ACTIVE));
    return Activate(it->second, handle, error);
}

uint16_t dpc2_reset(uint32_t handle, dpc2_error* error)
{
    std::lock_guard guard(S().lock);
    dpc2_error e{};
    if (Failing(SIMDPC2_RESET, e))
        return Fail(error, e);
    const int board = BoardOfHandle(handle);
    if (!board)
        return Fail(error, LibraryError(SIMDPC2_RESULT_NOT_ACTIVE));
    // Only the flag goes; the slaves and data remain for the next activation.
    S().boards[board].active = false;
    ++S().boards[board].resets;
    return 0;
}

uint16_t dpc2_initiate(uint32_t handle, uint16_t, void* block)
{
    std::lock_guard guard(S().lock);
    auto* b = static_cast<dpc2_initiate_block*>(block);
    if (Failing(SIMDPC2_INITIATE, b->error))
        return 1;
    const int board = BoardOfHandle(handle);
    if (!board)
        return Fail(&b->error, LibraryError(SIMDPC2_RESULT_NOT_ACTIVE));
    // Bit 0 of flags must be set and the other bits are ignored. The block is checked before the
    // slave, so a wrong block for an unknown slave reports BAD_BLOCK.
    if (!(b->flags & 1) || b->value8 != 14 || b->value10 != 14)
        return Fail(&b->error, LibraryError(SIMDPC2_RESULT_BAD_BLOCK));
    if (!S().boards[board].slaves.count(b->slave))
        return Fail(&b->error, LibraryError(SIMDPC2_RESULT_NO_SLAVE));
    // simdpc2_clear does not restart this counter, so a reference kept from before a clear does
    // not match a newer connection.
    const uint32_t reference = S().nextReference++;
    S().connections[reference] = {board, b->slave};
    b->reference = reference;
    return 0;
}

uint16_t dpc2_abort(uint16_t, void* block)
{
    std::lock_guard guard(S().lock);
    auto* b = static_cast<dpc2_abort_block*>(block);
    if (Failing(SIMDPC2_ABORT, b->error))
        return 1;
    if (b->value4 != 0xFF || b->value6 != 2)
        return Fail(&b->error, LibraryError(SIMDPC2_RESULT_BAD_BLOCK));
    if (!ConnectionOf(b->reference, b->error))
        return 1;
    S().connections.erase(b->reference);
    return 0;
}

uint16_t dpc2_read(uint16_t, void* block)
{
    std::lock_guard guard(S().lock);
    auto* b = static_cast<dpc2_rw_block*>(block);
    if (Failing(SIMDPC2_READ, b->error))
        return 1;
    const Connection* c = ConnectionOf(b->reference, b->error);
    if (!c)
        return 1;
    auto it = S().data.find({c->board, c->slave, b->slot, b->index});
    // Data never set or written is a class 2 error, unlike the class 3 refusals of LibraryError.
    if (it == S().data.end()) {
        dpc2_error e{};
        e.error_class = 2;
        e.error_decode = kDecodeDPV1;
        e.error_code_1 = kInvalidIndex;
        return Fail(&b->error, e);
    }
    const std::vector<uint8_t>& bytes = it->second;
    // With 10 bytes stored and a length of 4 asked for, 4 bytes are copied and length comes back
    // as 10.
    const size_t n = std::min({bytes.size(), size_t(b->length), kArea});
    if (n)  // an empty copy may come with null pointers
        std::memcpy(b->data, bytes.data(), n);
    // Reports the stored size, not the copied one, capped to what the length byte can hold.
    b->length = uint8_t(std::min<size_t>(bytes.size(), 255));
    return 0;
}

uint16_t dpc2_write(uint16_t, void* block)
{
    std::lock_guard guard(S().lock);
    auto* b = static_cast<dpc2_rw_block*>(block);
    if (Failing(SIMDPC2_WRITE, b->error))
        return 1;
    const Connection* c = ConnectionOf(b->reference, b->error);
    if (!c)
        return 1;
    const size_t n = std::min(size_t(b->length), kArea);
    // Replaces the whole content, creating it if need be: 4 bytes written over 10 leave 4.
    S().data[{c->board, c->slave, b->slot, b->index}].assign(b->data, b->data + n);
    b->length = uint8_t(n);
    return 0;
}

void simdpc2_clear(void)
{
    std::lock_guard guard(S().lock);
    // A fresh Board is inactive, so handles given out earlier are refused until the board is
    // activated again.
    for (Board& board : S().boards)
        board = Board();
    S().accessPoints.clear();
    S().data.clear();
    S().connections.clear();
    for (Failure& failure : S().failures)
        failure = Failure();
}

// The board number is stored unchecked; Activate refuses one outside 1 to 4 when the name is used.
// Adding a name again moves it to the new board.
void simdpc2_add_access_point(const char* name, uint16_t board)
{
    std::lock_guard guard(S().lock);
    if (name)
        S().accessPoints[name] = board;
}

void simdpc2_add_slave(uint16_t board, uint8_t address)
{
    std::lock_guard guard(S().lock);
    if (board >= 1 && board <= kBoards)
        S().boards[board].slaves.insert(address);
}

void simdpc2_set_data(uint16_t board, uint8_t address, uint8_t slot, uint8_t index, const uint8_t* data,
                      size_t length)
{
    std::lock_guard guard(S().lock);
    // The cap of 255 matches the largest length dpc2_read can report.
    S().data[{board, address, slot, index}].assign(data, data + std::min<size_t>(length, 255));
}

// Returns the number of bytes copied, cut to the room given. The result is 0 for missing data as
// well as for empty data.
size_t simdpc2_get_data(uint16_t board, uint8_t address, uint8_t slot, uint8_t index, uint8_t* buffer, size_t room)
{
    std::lock_guard guard(S().lock);
    auto it = S().data.find({board, address, slot, index});
    if (it == S().data.end())
        return 0;
    const size_t n = std::min(room, it->second.size());
    std::copy(it->second.begin(), it->second.begin() + long(n), buffer);
    return n;
}

void simdpc2_fail(int entry, uint8_t decode, uint8_t code1, uint16_t errorClass, uint16_t result, int times)
{
    std::lock_guard guard(S().lock);
    if (entry < 0 || entry >= SIMDPC2_ENTRY_COUNT)
        return;
    // A new plan replaces the entry's old one, and error fields without a parameter are zeroed.
    Failure& f = S().failures[entry];
    f.error = dpc2_error{};
    f.error.error_decode = decode;
    f.error.error_code_1 = code1;
    f.error.error_class = errorClass;
    f.error.result = result;
    f.times = times;
}

uint32_t simdpc2_activations(uint16_t board)
{
    std::lock_guard guard(S().lock);
    return board >= 1 && board <= kBoards ? S().boards[board].activations : 0;
}

uint32_t simdpc2_resets(uint16_t board)
{
    std::lock_guard guard(S().lock);
    return board >= 1 && board <= kBoards ? S().boards[board].resets : 0;
}

// Connections of a reset board still count, since only an abort or a clear removes them.
uint32_t simdpc2_connections(void)
{
    std::lock_guard guard(S().lock);
    return uint32_t(S().connections.size());
}

}  // extern "C"
#pragma GCC visibility pop
