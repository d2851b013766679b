/*
 * Turns a result code into a text by asking several sources in turn. Startup loads either the
 * combined file or the table of predefined components; Text then tries the combined file, the
 * texts in memory, the component's own file and its callback, and builds a text itself when they
 * give nothing. One mutex guards the component table and the combined file. It is released around
 * file reads and callbacks, so methods check the state again after taking it anew.
 */
#include "WVS/errors/ErrTextRegistry.h"

#include "PLATFORM/files/FileException.h"
#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/text/Ascii.h"
#include "WVS/errors/Components.h"
#include "WVS/errors/ErrTextFiles.h"
#include "WVS/errors/ErrTextKey.h"
#include "WVS/errors/TxtMap.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace zebutil {
namespace {

constexpr const char* kCombinedFile = "ZebErrTexts.Bin";
constexpr size_t kTextSize = 512;     // a lookup's own buffer
constexpr size_t kNameChars = 63;     // of a registered name in the fallback text

std::string WithSlash(std::string folder)
{
    // An empty folder becomes "./" and "/opt/x" becomes "/opt/x/", so a file name can be appended
    // directly.
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// "<...>/GLOB/ErrCodes/" for the nearest folder named GLOB (any case) on the
// path, or empty.
std::string ErrCodesOfGlob(const std::string& folder)
{
    // The search runs on a lower-case copy of the same length, so the position also fits the
    // original: "/srv/Glob/bin/" has the match at 4, and its first 10 characters give
    // "/srv/Glob/ErrCodes/". A match at position 0 counts as none.
    const std::string lower = plat::AsciiLower(folder);
    const size_t at = lower.rfind("/glob/");
    if (at == std::string::npos || at == 0)
        return {};
    return folder.substr(0, at + 6) + "ErrCodes/";
}

std::string CurrentFolder()
{
    // The error_code form keeps a deleted or unreadable current folder from throwing; "." then
    // stands in.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? "." : folder.string();
}

}  // namespace

struct ErrTextRegistry::Component {
    std::string name;
    std::string file;
    CTxtMap texts;
    ErrTextCallback callback = nullptr;
};

// What a lookup needs of a component, copied out under the lock.
struct ErrTextRegistry::Source {
    std::string name;
    std::string file;
    std::string memoryText;
    ErrTextCallback callback = nullptr;
};

ErrTextRegistry::ErrTextRegistry() = default;
ErrTextRegistry::~ErrTextRegistry() = default;

ErrTextRegistry& ErrTextRegistry::Process()
{
    // Never destroyed: the library's unload runs ECFShutdown on it, whatever
    // the order of static destructors.
    static ErrTextRegistry* registry = new ErrTextRegistry;
    return *registry;
}

void ErrTextRegistry::Startup(const char* folderArg)
{
    {
        // Once a combined file is loaded, further calls do nothing until Shutdown drops it. The
        // lock ends here because ReadCombinedFile takes the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        if (m_combined)
            return;
    }
    const std::string folder = WithSlash(folderArg ? folderArg : "");
    if (ReadCombinedFile(folder + kCombinedFile) || ReadCombinedFile(std::string("./") + kCombinedFile))
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_predefinedRegistered)
            return;
    }
    std::string textFolder = folder;
    // The file of the generic component serves as the probe for the whole set. If it does not open
    // here, the ErrCodes folder under GLOB is used; without a GLOB on the path the given folder
    // stays.
    if (!plat::RegularFileOpens(textFolder + CompIDToFN(CompGeneric))) {
        if (std::string glob = ErrCodesOfGlob(folder); !glob.empty())
            textFolder = glob;
    }
    RegisterPredefined(textFolder);
}

bool ErrTextRegistry::ReadCombinedFile(const std::string& path)
{
    std::string bytes;
    const plat::FileRead read = plat::ReadWholeFile(path, bytes, kMaxErrTextFileSize);
    // A missing file is the normal case without a combined file and is not logged; other failures
    // are.
    if (read != plat::FileRead::Ok && read != plat::FileRead::Missing)
        LogErr("%s refused (%s); error texts come from the component files", path.c_str(), plat::FileReadText(read));
    if (read != plat::FileRead::Ok || bytes.empty())
        return false;
    ApplyErrTextKey(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    std::lock_guard lock(m_mutex);
    // Lookups hold their own shared pointer, so replacing or dropping the text here does not pull
    // it away from one still reading it.
    m_combined = std::make_shared<const std::string>(std::move(bytes));
    return true;
}

void ErrTextRegistry::RegisterPredefined(std::string folder)
{
    std::lock_guard lock(m_mutex);
    // Two threads can both pass the check in Startup, so the flag is tested again under the lock
    // that sets it.
    if (m_predefinedRegistered)
        return;
    // An id the program registered earlier keeps its own entry, since AddLocked skips ids already
    // present.
    for (int32_t id = 0; id < kPredefinedComponents; ++id)
        AddLocked(id, PredefinedComponentName(id), folder + CompIDToFN(static_cast<unsigned short>(id)), nullptr);
    m_predefinedRegistered = true;
}

void ErrTextRegistry::Shutdown()
{
    std::lock_guard lock(m_mutex);
    m_components.clear();
    m_combined.reset();
}

void ErrTextRegistry::AddComponent(int32_t id, const char* name, const char* file, ErrTextCallback callback)
{
    if (id < 0 || id > kLastComponentID)
        throw CNotSupportedException();
    std::lock_guard lock(m_mutex);
    AddLocked(id, name, file ? file : "", callback);
}

int32_t ErrTextRegistry::AddComponent(const char* name, const char* file, ErrTextCallback callback)
{
    std::lock_guard lock(m_mutex);
    // Steps over ids that were registered explicitly. With 4095 taken, the call returns 4094 and
    // the next search begins at 4093; the counter does not go back up.
    while (m_nextByName >= kPredefinedComponents && m_components.count(m_nextByName))
        --m_nextByName;
    if (m_nextByName < kPredefinedComponents)
        return -1;
    const int32_t id = m_nextByName--;
    AddLocked(id, name, file ? file : "", callback);
    return id;
}

// The caller must hold m_mutex. A null name becomes "Component <id>", and an id already present is
// left untouched.
void ErrTextRegistry::AddLocked(int32_t id, const char* name, const std::string& file, ErrTextCallback callback)
{
    if (m_components.count(id))
        return;
    auto component = std::make_unique<Component>();
    component->name = name ? name : "Component " + std::to_string(id);
    component->file = file;
    component->callback = callback;
    m_components.emplace(id, std::move(component));
}

void ErrTextRegistry::SetDefaultLanguage(LanguageID language)
{
    if (language >= LangGR && language <= LangHU)
        m_defaultLanguage = language;
}

void ErrTextRegistry::SetDefaultLanguage(const char* key)
{
    // An unknown key yields LangDefault (0), which the range check ignores, so the present default
    // stays.
    SetDefaultLanguage(LanguageOfKey(key));
}

void ErrTextRegistry::RegisterErrText(int32_t id, uint16_t number, const char* text, LanguageID language)
{
    std::lock_guard lock(m_mutex);
    // A text for an unregistered id creates a component with no name, file or callback, and that
    // entry then holds the id like any other registration.
    auto& component = m_components[id];
    if (!component)
        component = std::make_unique<Component>();
    component->texts.RegisterErrText(number, text, language);
}

void ErrTextRegistry::RegisterFromCurrentFolder(int32_t id)
{
    {
        std::lock_guard lock(m_mutex);
        // Marking the id as tried before looking limits the file probe to one per id, even when
        // the file is missing. Registered ids are not marked.
        if (m_components.count(id) || !m_triedInCurrentFolder.insert(id).second)
            return;
    }
    const char* file = id < kPredefinedComponents ? CompIDToFN(static_cast<unsigned short>(id)) : nullptr;
    if (!file || !plat::RegularFileOpens(std::string("./") + file))
        return;
    std::lock_guard lock(m_mutex);
    // The folder is stored with the name so that a later change of the current folder does not
    // redirect the lookup. If another thread registered the id meanwhile, its entry stays.
    AddLocked(id, PredefinedComponentName(id), CurrentFolder() + "/" + file, nullptr);
}

ErrTextRegistry::Source ErrTextRegistry::SourceOf(int32_t id, uint16_t number, int32_t language)
{
    // Returning copies lets Text read the file and run the callback without the mutex, so a
    // callback may itself call the registry. An unknown id gives an empty source.
    Source source;
    std::lock_guard lock(m_mutex);
    const auto found = m_components.find(id);
    if (found == m_components.end())
        return source;
    const Component& component = *found->second;
    source.name = component.name;
    source.file = component.file;
    source.callback = component.callback;
    source.memoryText = component.texts.Lookup(number, language);
    return source;
}

std::string ErrTextRegistry::Text(uint32_t code, LanguageID languageArg)
{
    // For example, 0x000A0005 is component 10, number 5: section "10_5" in the combined file, but
    // section "5" in the component's own file.
    const int32_t id = ResultComponent(code);
    const uint16_t number = ResultNumber(code);
    const std::string numberText = std::to_string(number);
    const int32_t language = languageArg == LangDefault ? DefaultLanguage() : languageArg;
    const char* key = LanguageKey(language);

    std::shared_ptr<const std::string> combined;
    {
        std::lock_guard lock(m_mutex);
        combined = m_combined;
    }
    std::string text;
    if (combined)
        text = ReadErrTextBuffer(*combined, std::to_string(id) + "_" + numberText, key);
    if (text.empty())
        RegisterFromCurrentFolder(id);

    // A language outside 1 to 8 uses the key "UK" in the files and the default language for texts
    // in memory, and reaches the callback unchanged.
    const bool known = language >= LangGR && language <= LangHU;
    const Source source = SourceOf(id, number, known ? language : DefaultLanguage());
    if (text.empty())
        text = source.memoryText;
    if (text.empty() && !source.file.empty())
        text = ReadErrTextFile(source.file, numberText, key);
    if (text.empty() && source.callback) {
        char buffer[kTextSize] = "";
        source.callback(number, buffer, sizeof buffer, static_cast<LanguageID>(language));
        // A callback may fill the whole buffer without a zero, so the last byte is forced to one
        // before the text is read.
        buffer[sizeof buffer - 1] = '\0';
        text = buffer;
    }
    if (!text.empty())
        return text.substr(0, kTextSize - 1);

    // For a predefined id the built-in name wins over the registered one, which is used, cut to 63
    // characters, for other ids.
    std::string name;
    if (const char* predefined = PredefinedComponentName(id))
        name = predefined;
    else
        name = source.name.substr(0, kNameChars);
    if (name.empty())
        name = "Component " + std::to_string(id);
    if (id == CompStatus)
        return "Status #" + numberText;
    return "Error #" + numberText + " in component >>" + name + "<<.";
}

void ErrTextRegistry::GetErrText(uint32_t code, char* buffer, unsigned size, LanguageID language)
{
    if (!buffer || size == 0)
        return;
    const std::string text = Text(code, language);
    // Size 0 has already returned, so size - 1 cannot wrap round to a huge value.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void ErrTextRegistry::GetStatusText(uint32_t code, char* buffer, unsigned size, LanguageID language)
{
    if (code != kStatusNone)
        GetErrText(code, buffer, size, language);
    else if (buffer && size > 0)
        buffer[0] = '\0';
}

}  // namespace zebutil
