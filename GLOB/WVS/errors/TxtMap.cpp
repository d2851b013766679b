/*
 * Keeps texts as zero-terminated strings in one growing pool and, per number, eight offsets into
 * it, one for each language. Offsets stay valid when the pool moves to a larger block, which
 * pointers would not. Locking is left to the caller.
 */
#include "WVS/errors/TxtMap.h"

#include "WVS/errors/ResultCode.h"
#include "WVS/log/Log.h"

#include <cstring>
#include <new>

namespace zebutil {
namespace {
constexpr size_t kPoolStep = 4096;
}

void CTxtMap::RegisterErrText(uint16_t number, const char* text, int32_t language)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text) + 1;
    uint32_t offset = 0;
    try {
        if (m_pool.empty()) {
            m_pool.reserve(kPoolStep);
            m_pool.push_back('\0');
        }
        const size_t needed = m_pool.size() + length;
        // Rounds up to whole steps: 4097 bytes needed reserve 8192.
        if (needed > m_pool.capacity())
            m_pool.reserve((needed + kPoolStep - 1) / kPoolStep * kPoolStep);
        offset = static_cast<uint32_t>(m_pool.size());
        m_pool.insert(m_pool.end(), text, text + length);
        Offsets& offsets = m_offsets.try_emplace(number, Offsets{}).first->second;
        if (language >= LangGR && language <= LangHU)
            offsets[language - 1] = offset;
        else
            offsets.fill(offset);
    } catch (const std::bad_alloc&) {
        // If adding the map entry fails, the bytes just appended are taken off again; earlier
        // texts and offsets are untouched.
        if (offset != 0 && m_pool.size() > offset)
            m_pool.resize(offset);
        LogMsg("CTxtMap::RegisterErrText - Memory allocation error!\r\n");
    }
}

std::string CTxtMap::Lookup(uint16_t number, int32_t language) const
{
    const auto found = m_offsets.find(number);
    if (found == m_offsets.end())
        return {};
    const Offsets& offsets = found->second;
    uint32_t offset = language >= LangGR && language <= LangHU ? offsets[language - 1] : 0;
    // An empty registered text has a non-zero offset, so it is returned as it is and no other
    // language is tried.
    for (size_t i = 0; offset == 0 && i < offsets.size(); ++i)
        offset = offsets[i];
    return offset != 0 ? std::string(&m_pool[offset]) : std::string();
}

}  // namespace zebutil
