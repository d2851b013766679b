#pragma once

#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace devtest {

// The bytes a buffer holds; empty when it holds none.
inline std::string MemBytes(const CGlbMem& buffer)
{
    return buffer.GetPtr() ? std::string(reinterpret_cast<const char*>(buffer.GetPtr()), buffer.GetSize())
                           : std::string();
}

// Appends bytes to a buffer and hands it on.
inline CGlbMem* FillMem(CGlbMem& buffer, const std::string& bytes)
{
    EXPECT_TRUE(buffer.AddTail(bytes.data(), uint32_t(bytes.size())));
    return &buffer;
}

}  // namespace devtest
