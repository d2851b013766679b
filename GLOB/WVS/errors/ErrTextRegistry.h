#pragma once

#include "PLATFORM/Export.h"
#include "WVS/errors/ResultCode.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace zebutil {

class CTxtMap;

// Writes a zero-terminated text into the buffer, or leaves it empty.
using ErrTextCallback = void (*)(uint16_t number, char* buffer, unsigned size, LanguageID language);

// The error components of a process and the texts of their codes. Texts come
// from the combined file, from texts registered in memory, from the
// component's file or from its callback; a built-in text ends the search.
// The exported functions use the process's instance; tests make their own.
class ZEB_EXPORT ErrTextRegistry {
public:
    ErrTextRegistry();
    ~ErrTextRegistry();
    ErrTextRegistry(const ErrTextRegistry&) = delete;
    ErrTextRegistry& operator=(const ErrTextRegistry&) = delete;

    static ErrTextRegistry& Process();

    // Reads the combined file of the folder (or of the current folder), else
    // registers the predefined components with their files (once).
    void Startup(const char* folder);
    // Drops every component and the combined file.
    void Shutdown();

    // The first registration of an id wins. An id above 4095 throws
    // CNotSupportedException.
    void AddComponent(int32_t id, const char* name, const char* file, ErrTextCallback callback);
    // Registers under the next free id counting down from 4095 (never below
    // 20); -1, and nothing registered, when none is left.
    int32_t AddComponent(const char* name, const char* file, ErrTextCallback callback);

    void SetDefaultLanguage(LanguageID language);  // 1 to 8, else ignored
    void SetDefaultLanguage(const char* key);      // "GR", "UK", ... exactly
    LanguageID DefaultLanguage() const { return m_defaultLanguage; }

    // Stores a text for one language (1 to 8), or for all of them.
    void RegisterErrText(int32_t id, uint16_t number, const char* text, LanguageID language);

    // The text of the code, never empty.
    std::string Text(uint32_t code, LanguageID language);
    // The same into a buffer: at most size - 1 bytes and a zero; nothing at
    // all for a null buffer or size 0. The status form gives an empty text
    // for the empty status 0xA0000.
    void GetErrText(uint32_t code, char* buffer, unsigned size, LanguageID language);
    void GetStatusText(uint32_t code, char* buffer, unsigned size, LanguageID language);

private:
    struct Component;
    struct Source;

    void AddLocked(int32_t id, const char* name, const std::string& file, ErrTextCallback callback);
    bool ReadCombinedFile(const std::string& folder);
    void RegisterPredefined(std::string folder);
    void RegisterFromCurrentFolder(int32_t id);
    Source SourceOf(int32_t id, uint16_t number, int32_t language);

    mutable std::mutex m_mutex;
    std::map<int32_t, std::unique_ptr<Component>> m_components;
    std::shared_ptr<const std::string> m_combined;  // descrambled, null when none
    int32_t m_nextByName = kLastComponentID;
    bool m_predefinedRegistered = false;
    std::set<int32_t> m_triedInCurrentFolder;
    std::atomic<LanguageID> m_defaultLanguage{LangUK};
};

}  // namespace zebutil
