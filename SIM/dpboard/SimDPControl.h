#pragma once

// What only the simulated DP board library exports besides the board entries:
// tests load libDPLib.so themselves and set the boards up through these.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// The board entries in their order, for simdp_fail.
enum {
    SIMDP_INIT,
    SIMDP_RESET,
    SIMDP_READ_BUS_PAR,
    SIMDP_READ_SLV_PAR,
    SIMDP_OUT_SLV,
    SIMDP_IN_SLV,
    SIMDP_READ_SLV,
    SIMDP_READ_SYS_INFO,
    SIMDP_ENTRY_COUNT
};

// Results the simulated board gives for its own refusals.
enum {
    SIMDP_RESULT_BAD_BOARD = 129,   // unknown board number or reference
    SIMDP_RESULT_BAD_LENGTH = 138,  // output length not the slave's
    SIMDP_RESULT_NOT_READY = 142,   // slave not in data exchange
    SIMDP_RESULT_NO_SLAVE = 143,    // no slave at that address
};

// A recorder slave's answer to a telegram: fills status and payload and
// returns the payload length, or -1 to leave the telegram to the built-in
// measured-value service. Called with the board locked: it must not call back.
typedef long simdp_answer_function(void* context, const uint8_t* request, size_t length, uint8_t* status,
                                   uint8_t* payload, size_t room);

typedef void simdp_clear_function(void);
typedef void simdp_set_bus_function(uint8_t board, uint8_t baudCode, uint32_t targetRotation);
typedef void simdp_add_slave_function(uint8_t board, uint8_t address, uint16_t ident, const uint8_t* config,
                                      size_t configLength);
typedef void simdp_set_state_function(uint8_t board, uint8_t address, uint8_t state, uint8_t status);
typedef void simdp_set_input_function(uint8_t board, uint8_t address, const uint8_t* bytes, size_t length);
typedef size_t simdp_get_output_function(uint8_t board, uint8_t address, uint8_t* buffer, size_t room);
typedef uint32_t simdp_count_function(uint8_t board, uint8_t address);
typedef void simdp_fail_function(int entry, uint16_t result, int times);
typedef uint32_t simdp_resets_function(uint8_t board);
typedef void simdp_set_recorder_function(uint8_t board, uint8_t address, simdp_answer_function* answer,
                                         void* context);
typedef void simdp_set_value_header_function(uint8_t board, uint8_t address, uint8_t day, uint8_t month,
                                             uint8_t year);
typedef void simdp_queue_value_function(uint8_t board, uint8_t address, const uint8_t* entry);
typedef void simdp_hold_replies_function(uint8_t board, uint8_t address, int hold);
typedef size_t simdp_init_marks_function(uint8_t board, uint8_t* marks, size_t room);
typedef uint32_t simdp_calls_function(int entry);

// Forgets every board's slaves, bus parameters, failures and counts.
simdp_clear_function simdp_clear;
simdp_set_bus_function simdp_set_bus;
// A slave in data exchange (state 2, status 0xC0) with zeroed areas whose
// lengths follow from the DP configuration bytes.
simdp_add_slave_function simdp_add_slave;
simdp_set_state_function simdp_set_state;
// The input area, padded with zeros to its length.
simdp_set_input_function simdp_set_input;
// The output area as last written.
simdp_get_output_function simdp_get_output;
// How often the slave's input area was read.
simdp_count_function simdp_in_reads;
// The next calls of an entry (times; -1 for ever, 0 ends it) fail with result.
simdp_fail_function simdp_fail;
// dpn_reset calls for a board.
simdp_resets_function simdp_resets;
simdp_set_recorder_function simdp_set_recorder;
// The date header of measured-value replies.
simdp_set_value_header_function simdp_set_value_header;
// Queues one 12-byte value entry for the next measured-value replies.
simdp_queue_value_function simdp_queue_value;
// While held, written telegrams are not answered.
simdp_hold_replies_function simdp_hold_replies;
// 1 while the slave's last written telegram waits unanswered, held.
simdp_count_function simdp_unanswered;
// The slave marks of the board's last dpn_init; returns the length given then.
simdp_init_marks_function simdp_init_marks;
// Calls of an entry since the last simdp_clear.
simdp_calls_function simdp_calls;

}  // extern "C"
