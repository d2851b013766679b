#include "PLATFORM/resources/LanguageResources.h"

#include <algorithm>
#include <mutex>

namespace plat {
namespace {

struct Module {
    std::string name;
    ResourceTables builtIn;
    ResourceTables language;
};

// Lookups come from any thread; modules register on the start-up thread.
std::mutex g_mutex;
std::vector<Module> g_modules;

Module* FindModule(const std::string& name)
{
    const auto it = std::find_if(g_modules.begin(), g_modules.end(),
                                 [&](const Module& m) { return m.name == name; });
    return it == g_modules.end() ? nullptr : &*it;
}

Module& ModuleFor(const std::string& name)
{
    if (Module* module = FindModule(name))
        return *module;
    g_modules.push_back(Module{name, {}, {}});
    return g_modules.back();
}

template <typename Value>
std::optional<Value> Find(const std::string& asking, uint32_t id,
                          std::map<uint32_t, Value> ResourceTables::*table)
{
    std::lock_guard lock(g_mutex);
    auto lookIn = [&](const Module& module) -> const Value* {
        for (const ResourceTables* tables : {&module.language, &module.builtIn}) {
            const auto it = (tables->*table).find(id);
            if (it != (tables->*table).end())
                return &it->second;
        }
        return nullptr;
    };
    if (const Module* own = FindModule(asking))
        if (const Value* found = lookIn(*own))
            return *found;
    for (const Module& module : g_modules)
        if (module.name != asking)
            if (const Value* found = lookIn(module))
                return *found;
    return std::nullopt;
}

}  // namespace

void RegisterResourceModule(const std::string& module, ResourceTables builtIn)
{
    std::lock_guard lock(g_mutex);
    ModuleFor(module).builtIn = std::move(builtIn);
}

void SetLanguageTable(const std::string& module, ResourceTables table)
{
    std::lock_guard lock(g_mutex);
    ModuleFor(module).language = std::move(table);
}

std::optional<std::string> FindResourceString(const std::string& module, uint32_t id)
{
    return Find(module, id, &ResourceTables::strings);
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
