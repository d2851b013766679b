#pragma once

// The C interface of the Profibus board libraries: libDPLib.so (DP master
// board) and libDPC2Lib.so (DPV1 class-2 access). The ports load them at run
// time; adapters for real boards and the simulated boards implement them.
// Every entry returns 0 for success.

#include <stdint.h>

extern "C" {

#pragma pack(push, 1)

// The request block of every DP call.
struct dpn_interface {
    // Before dpn_init: board number and 'P'; afterwards the board reference.
    uint8_t board_ref[2];
    uint8_t slave;       // slave address 0-125
    uint8_t length;      // in: length to write or room to read; out: length read
    uint8_t reserved4[2];
    uint8_t slv_state;   // in: kind asked of dpn_read_slv_par; out: the slave's state
    uint8_t slv_status;  // out: the slave's status byte
    uint8_t reserved8;
    // Multi-byte fields inside are little-endian.
    uint8_t data[255];
};

// Error description of the class-2 library.
struct dpc2_error {
    uint8_t error_decode;
    uint8_t error_code_1;  // class in the high nibble, code in the low nibble
    uint8_t error_code_2;
    uint16_t error_class;
    uint16_t result;       // the library's own result code
};

struct dpc2_initiate_block {
    uint8_t slave;
    uint8_t flags;         // bit 0 set
    uint8_t reserved2[6];
    uint8_t value8;        // 14
    uint8_t reserved9;
    uint8_t value10;       // 14
    uint8_t reserved11[34];
    dpc2_error error;      // offset 45
    uint32_t reference;    // offset 52: the connection reference on success
};

// Read and write share one block; the data travel in the block itself.
struct dpc2_rw_block {
    uint32_t reference;
    uint8_t slot;
    uint8_t index;
    uint8_t length;        // write: bytes to write; read: room; out: bytes done
    uint32_t data_pointer; // always 0: the data are in data[]
    dpc2_error error;      // offset 11
    uint8_t data[240];     // offset 18
};

struct dpc2_abort_block {
    uint32_t reference;
    uint8_t value4;        // 0xFF
    uint8_t reserved5;
    uint8_t value6;        // 2
    uint8_t reserved7[3];
    dpc2_error error;      // offset 10
};

#pragma pack(pop)

// Kinds asked of dpn_read_slv_par in slv_state.
enum { DPN_SLV_STATE = 0, DPN_SLV_PARAMETERS = 1, DPN_SLV_CONFIGURATION = 2 };

typedef uint16_t dpn_function(struct dpn_interface* request);

dpn_function dpn_init;
dpn_function dpn_reset;
dpn_function dpn_read_bus_par;
dpn_function dpn_read_slv_par;
dpn_function dpn_out_slv;
dpn_function dpn_in_slv;
dpn_function dpn_read_slv;
dpn_function dpn_read_sys_info;

typedef uint16_t dpc2_activate_function(uint16_t board, uint16_t mode, uint32_t* handle, struct dpc2_error* error);
typedef uint16_t dpc2_activate_name_function(const char* accessPoint, uint16_t mode, uint32_t* handle,
                                              struct dpc2_error* error);
typedef uint16_t dpc2_reset_function(uint32_t handle, struct dpc2_error* error);
typedef uint16_t dpc2_initiate_function(uint32_t handle, uint16_t timeout, void* block);
typedef uint16_t dpc2_block_function(uint16_t timeout, void* block);

dpc2_activate_function dpc2_activate;
dpc2_activate_name_function dpc2_activate_name;
dpc2_reset_function dpc2_reset;
dpc2_initiate_function dpc2_initiate;
dpc2_block_function dpc2_abort;
dpc2_block_function dpc2_read;
dpc2_block_function dpc2_write;

}  // extern "C"

static_assert(sizeof(dpn_interface) == 264, "DP request block");
static_assert(sizeof(dpc2_error) == 7, "class-2 error description");
static_assert(sizeof(dpc2_initiate_block) == 56, "initiate block");
static_assert(sizeof(dpc2_rw_block) == 258, "read and write block");
static_assert(sizeof(dpc2_abort_block) == 17, "abort block");
