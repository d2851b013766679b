#pragma once

// The simulated Profibus board libraries as the ports load them, set up
// through their control entries: for the tests of every library that talks
// to a board.

#include "PLATFORM/system/Library.h"
#include "SIM/dpboard/SimDPControl.h"
#include "SIM/dpc2board/SimDPC2Control.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The simulated DP board library as the port loads it, set up through its
// control entries; cleared on construction and destruction.
struct SimDPLib {
    SimDPLib();
    ~SimDPLib();
    void AddSlave(uint8_t address, const std::vector<uint8_t>& config, uint16_t ident = 0x0815, uint8_t board = 1);
    void SetInput(uint8_t address, const std::string& bytes, uint8_t board = 1);
    std::string Output(uint8_t address, uint8_t board = 1);

    plat::Library library;
    simdp_clear_function* clear = nullptr;
    simdp_set_bus_function* set_bus = nullptr;
    simdp_add_slave_function* add_slave = nullptr;
    simdp_set_state_function* set_state = nullptr;
    simdp_set_input_function* set_input = nullptr;
    simdp_get_output_function* get_output = nullptr;
    simdp_count_function* in_reads = nullptr;
    simdp_fail_function* fail = nullptr;
    simdp_resets_function* resets = nullptr;
    simdp_set_recorder_function* set_recorder = nullptr;
    simdp_set_value_header_function* set_value_header = nullptr;
    simdp_queue_value_function* queue_value = nullptr;
    simdp_hold_replies_function* hold_replies = nullptr;
    simdp_init_marks_function* init_marks = nullptr;
    simdp_calls_function* calls = nullptr;
};

// The simulated class-2 library as the port loads it.
struct SimDPC2Lib {
    SimDPC2Lib();
    ~SimDPC2Lib();
    void SetData(uint8_t address, int slotIndex, const std::string& bytes, uint16_t board = 1);
    std::string Data(uint8_t address, int slotIndex, uint16_t board = 1);

    plat::Library library;
    simdpc2_clear_function* clear = nullptr;
    simdpc2_add_access_point_function* add_access_point = nullptr;
    simdpc2_add_slave_function* add_slave = nullptr;
    simdpc2_set_data_function* set_data = nullptr;
    simdpc2_get_data_function* get_data = nullptr;
    simdpc2_fail_function* fail = nullptr;
    simdpc2_count_function* activations = nullptr;
    simdpc2_count_function* resets = nullptr;
    simdpc2_connections_function* connections = nullptr;
};

}  // namespace sim
