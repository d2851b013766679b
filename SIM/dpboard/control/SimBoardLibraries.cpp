/*
 * Loads the two simulated board libraries at run time and gives tests their control functions as
 * resolved pointers, with small wrappers that turn strings and vectors into pointer and length.
 * Each constructor loads, resolves and then clears the simulation, and each destructor clears it
 * again, so tests start from empty boards. Problems are recorded as test failures without
 * stopping, and the wrappers call their pointers unchecked, so they need a successful load.
 */
#include "SIM/dpboard/control/SimBoardLibraries.h"

#include <gtest/gtest.h>

namespace sim {

namespace {

// Fn follows from the target pointer. The lookup by name checks no types, so the declared pointer
// type must match the exported function.
template <class Fn>
void Resolve(plat::Library& library, Fn*& target, const char* name)
{
    target = library.Function<Fn*>(name);
    if (!target)
        ADD_FAILURE() << "simulated board lacks " << name;
}

}  // namespace

SimDPLib::SimDPLib()
{
    if (!library.Load("DPLib")) {
        ADD_FAILURE() << library.Error();
        return;
    }
    Resolve(library, clear, "simdp_clear");
    Resolve(library, set_bus, "simdp_set_bus");
    Resolve(library, add_slave, "simdp_add_slave");
    Resolve(library, set_state, "simdp_set_state");
    Resolve(library, set_input, "simdp_set_input");
    Resolve(library, get_output, "simdp_get_output");
    Resolve(library, in_reads, "simdp_in_reads");
    Resolve(library, fail, "simdp_fail");
    Resolve(library, resets, "simdp_resets");
    Resolve(library, set_recorder, "simdp_set_recorder");
    Resolve(library, set_value_header, "simdp_set_value_header");
    Resolve(library, queue_value, "simdp_queue_value");
    Resolve(library, hold_replies, "simdp_hold_replies");
    Resolve(library, init_marks, "simdp_init_marks");
    Resolve(library, calls, "simdp_calls");
    // The simulation's state is static in the library and can outlast one of these objects if the
    // library stays loaded. The check covers a failed lookup.
    if (clear)
        clear();
}

SimDPLib::~SimDPLib()
{
    if (clear)
        clear();
}

void SimDPLib::AddSlave(uint8_t address, const std::vector<uint8_t>& config, uint16_t ident, uint8_t board)
{
    add_slave(board, address, ident, config.data(), config.size());
}

void SimDPLib::SetInput(uint8_t address, const std::string& bytes, uint8_t board)
{
    set_input(board, address, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string SimDPLib::Output(uint8_t address, uint8_t board)
{
    // Large enough for any slave, as simdp_add_slave limits areas to 255 bytes.
    uint8_t buffer[255];
    const size_t n = get_output(board, address, buffer, sizeof buffer);
    return std::string(reinterpret_cast<const char*>(buffer), n);
}

SimDPC2Lib::SimDPC2Lib()
{
    if (!library.Load("DPC2Lib")) {
        ADD_FAILURE() << library.Error();
        return;
    }
    Resolve(library, clear, "simdpc2_clear");
    Resolve(library, add_access_point, "simdpc2_add_access_point");
    Resolve(library, add_slave, "simdpc2_add_slave");
    Resolve(library, set_data, "simdpc2_set_data");
    Resolve(library, get_data, "simdpc2_get_data");
    Resolve(library, fail, "simdpc2_fail");
    Resolve(library, activations, "simdpc2_activations");
    Resolve(library, resets, "simdpc2_resets");
    Resolve(library, connections, "simdpc2_connections");
    if (clear)
        clear();
}

SimDPC2Lib::~SimDPC2Lib()
{
    if (clear)
        clear();
}

void SimDPC2Lib::SetData(uint8_t address, int slotIndex, const std::string& bytes, uint16_t board)
{
    // slotIndex packs the slot in the high byte and the index in the low one: 0x0102 is slot 1,
    // index 2. Data splits it the same way.
    set_data(board, address, uint8_t(slotIndex >> 8), uint8_t(slotIndex), reinterpret_cast<const uint8_t*>(bytes.data()),
             bytes.size());
}

std::string SimDPC2Lib::Data(uint8_t address, int slotIndex, uint16_t board)
{
    uint8_t buffer[255];
    const size_t n = get_data(board, address, uint8_t(slotIndex >> 8), uint8_t(slotIndex), buffer, sizeof buffer);
    return std::string(reinterpret_cast<const char*>(buffer), n);
}

}  // namespace sim
