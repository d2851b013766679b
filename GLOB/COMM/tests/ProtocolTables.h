/*
 * Helpers that drive a protocol object through its factory, CreateTg and CheckBuffer, so that
 * table tests can state telegrams and orders as plain strings and values. Payloads and replies are
 * copied first, as the protocol takes them through non-const pointers.
 */
#pragma once

#include "COMM/protocols/Protocol.h"
#include "COMM/protocols/TgOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace commtest {

// A failed construction is reported with its id but does not stop the test, so the result may then
// be null.
inline std::unique_ptr<CProtocol> MakeProtocol(int id, CPort* port = nullptr)
{
    CProtocol* p = nullptr;
    EXPECT_EQ(CProtocol::ConstructProtocol(id, port, p), 0u) << id;
    return std::unique_ptr<CProtocol>(p);
}

// CreateTg of payload with a caller value; the telegram, and the code in code.
inline std::string CreateTelegram(CProtocol& protocol, int address, const std::string& payload, uint64_t value,
                                  DWORD& code, DWORD outSize = 512)
{
    // The buffer has the full outSize and is cut to the n that CreateTg reports, so a refused call
    // that leaves n at 0 yields an empty string.
    std::string out(outSize, '\0');
    DWORD n = 0;
    std::string in = payload;
    code = protocol.CreateTg(address, in.data(), DWORD(in.size()), reinterpret_cast<BYTE*>(out.data()), outSize,
                             n, &value);
    return out.substr(0, n);
}

// CheckBuffer of bytes; the caller value goes in and comes back in value.
inline TgOrder CheckTelegram(CProtocol& protocol, const std::string& bytes, uint64_t& value)
{
    std::string copy = bytes;
    TgOrder order;
    EXPECT_EQ(protocol.CheckBuffer(reinterpret_cast<BYTE*>(copy.data()), DWORD(copy.size()), order, &value), 0u);
    return order;
}

inline void ExpectOrder(const TgOrder& got, const TgOrder& want, const std::string& name)
{
    EXPECT_EQ(got.action, want.action) << name;
    EXPECT_EQ(got.value1, want.value1) << name;
    EXPECT_EQ(got.value2, want.value2) << name;
    EXPECT_EQ(got.value3, want.value3) << name;
    EXPECT_EQ(got.value4, want.value4) << name;
}

}  // namespace commtest
