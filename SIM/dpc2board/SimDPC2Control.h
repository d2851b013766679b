#pragma once

// What only the simulated class-2 library exports besides its entries: tests
// load libDPC2Lib.so themselves and set boards and slaves up through these.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// The entries in their order, for simdpc2_fail.
enum {
    SIMDPC2_ACTIVATE,
    SIMDPC2_ACTIVATE_NAME,
    SIMDPC2_RESET,
    SIMDPC2_INITIATE,
    SIMDPC2_ABORT,
    SIMDPC2_READ,
    SIMDPC2_WRITE,
    SIMDPC2_ENTRY_COUNT
};

// Library results (error class 3) the simulation gives for its own refusals.
enum {
    SIMDPC2_RESULT_NOT_ACTIVE = 0x1001,  // unknown board, handle or access point
    SIMDPC2_RESULT_BAD_BLOCK = 0x1002,   // constant bytes of a block not as expected
    SIMDPC2_RESULT_NO_SLAVE = 0x1005,
    SIMDPC2_RESULT_NO_CONNECTION = 0x1003,
};

typedef void simdpc2_clear_function(void);
typedef void simdpc2_add_access_point_function(const char* name, uint16_t board);
typedef void simdpc2_add_slave_function(uint16_t board, uint8_t address);
typedef void simdpc2_set_data_function(uint16_t board, uint8_t address, uint8_t slot, uint8_t index,
                                       const uint8_t* data, size_t length);
typedef size_t simdpc2_get_data_function(uint16_t board, uint8_t address, uint8_t slot, uint8_t index,
                                         uint8_t* buffer, size_t room);
typedef void simdpc2_fail_function(int entry, uint8_t decode, uint8_t code1, uint16_t errorClass, uint16_t result,
                                   int times);
typedef uint32_t simdpc2_count_function(uint16_t board);
typedef uint32_t simdpc2_connections_function(void);

// Forgets boards, access points, slaves, failures and counts.
simdpc2_clear_function simdpc2_clear;
simdpc2_add_access_point_function simdpc2_add_access_point;
simdpc2_add_slave_function simdpc2_add_slave;
// The data of a slot and index; more than 240 bytes are reported as they
// are but only 240 delivered, as a careless library might.
simdpc2_set_data_function simdpc2_set_data;
simdpc2_get_data_function simdpc2_get_data;
// The next calls of an entry (times; -1 for ever, 0 ends it) fail with this
// error description.
simdpc2_fail_function simdpc2_fail;
simdpc2_count_function simdpc2_activations;
simdpc2_count_function simdpc2_resets;
// Connections initiated and not aborted.
simdpc2_connections_function simdpc2_connections;

}  // extern "C"
