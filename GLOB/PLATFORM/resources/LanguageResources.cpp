/*
 * Keeps one process-wide list of modules behind one mutex and answers lookups by walking it.
 * Registering a module or setting its language table creates or updates its entry. String lookups
 * then pass each language text through a format check, while data and image lookups take the first
 * match unchecked. Helpers that touch the list expect their caller to hold the mutex and hand out
 * pointers into it, so a result is copied before the lock ends.
 */
#include "PLATFORM/resources/LanguageResources.h"

#include "PLATFORM/text/FormatArguments.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace plat {
namespace {

struct Module {
    std::string name;
    ResourceTables builtIn;
    ResourceTables language;
    RefusedTextReport report;
    // Ids already handed to the report. A new language table empties the set, so the same id can
    // be reported again.
    std::set<uint32_t> reported;
};

// Lookups come from any thread; modules register on the start-up thread.
std::mutex g_mutex;
// The order decides which module wins a lookup. Adding an entry can move the others in memory, so
// no Module pointer may be kept past the lock.
std::vector<Module> g_modules;

Module* FindModule(const std::string& name)
{
    const auto it = std::find_if(g_modules.begin(), g_modules.end(),
                                 [&](const Module& m) { return m.name == name; });
    return it == g_modules.end() ? nullptr : &*it;
}

// Adds an empty entry for an unknown name, so a language table may be set before its module
// registers, and names stay unique.
Module& ModuleFor(const std::string& name)
{
    if (Module* module = FindModule(name))
        return *module;
    g_modules.push_back(Module{name, {}, {}, {}, {}});
    return g_modules.back();
}

// The registry's lookup order: the asking module, then the others in order.
std::vector<Module*> LookupOrder(const std::string& asking)
{
    std::vector<Module*> order;
    if (Module* own = FindModule(asking))
        order.push_back(own);
    for (Module& module : g_modules)
        if (module.name != asking)
            order.push_back(&module);
    return order;
}

template <typename Value>
const Value* FindIn(const std::map<uint32_t, Value>& table, uint32_t id)
{
    const auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// Both tables of one module are tried before the next module, so the asking module's built-in
// entry beats another module's language entry.
template <typename Value>
std::optional<Value> Find(const std::string& asking, uint32_t id,
                          std::map<uint32_t, Value> ResourceTables::*table)
{
    std::lock_guard lock(g_mutex);
    for (const Module* module : LookupOrder(asking))
        for (const ResourceTables* tables : {&module->language, &module->builtIn})
            if (const Value* found = FindIn(tables->*table, id))
                return *found;
    return std::nullopt;
}

// The built-in text a language text of that module stands in for.
const std::string* BuiltInString(const Module& owner, uint32_t id)
{
    if (const std::string* own = FindIn(owner.builtIn.strings, id))
        return own;
    for (const Module& module : g_modules)
        if (const std::string* found = FindIn(module.builtIn.strings, id))
            return found;
    return nullptr;
}

// The language text of the module, unless its built-in format refuses it;
// a refusal not told yet goes to `refused`.
const std::string* LanguageString(Module& module, uint32_t id, RefusedTextReport& refused)
{
    const std::string* text = FindIn(module.language.strings, id);
    if (!text)
        return nullptr;
    const std::string* builtIn = BuiltInString(module, id);
    if (plat::MayReplaceFormat(*text, builtIn ? *builtIn : std::string()))
        return text;
    // insert tells whether the id is new, so repeated lookups of a refused text stay quiet.
    // Without a report the id is not recorded.
    if (module.report && module.reported.insert(id).second)
        refused = module.report;
    return nullptr;
}

}  // namespace

void RegisterResourceModule(const std::string& module, ResourceTables builtIn)
{
    std::lock_guard lock(g_mutex);
    ModuleFor(module).builtIn = std::move(builtIn);
}

void SetLanguageTable(const std::string& module, ResourceTables table, RefusedTextReport report)
{
    std::lock_guard lock(g_mutex);
    Module& entry = ModuleFor(module);
    entry.language = std::move(table);
    entry.report = std::move(report);
    entry.reported.clear();
}

std::optional<std::string> FindResourceString(const std::string& module, uint32_t id)
{
    RefusedTextReport refused;
    std::optional<std::string> text;
    {
        std::lock_guard lock(g_mutex);
        for (Module* entry : LookupOrder(module)) {
            const std::string* found = LanguageString(*entry, id, refused);
            if (!found)
                found = FindIn(entry->builtIn.strings, id);
            if (found) {
                text = *found;
                break;
            }
        }
    }
    // Runs after the lock is released: std::mutex is not recursive, so a report that itself looked
    // up a resource would otherwise deadlock.
    if (refused)
        refused(id);
    return text;
}

std::optional<ResourceBytes> FindResourceData(const std::string& module, uint32_t id)
{
    return Find(module, id, &ResourceTables::data);
}

std::optional<ResourceBytes> FindResourceImage(const std::string& module, uint32_t id)
{
    return Find(module, id, &ResourceTables::images);
}

}  // namespace plat
