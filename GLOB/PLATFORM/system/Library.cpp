/*
 * Loads one shared library at a time through dlopen and keeps its handle, path and last error
 * text. Load drops the previous library first, so symbol addresses taken from it must no longer be
 * used.
 */
#include "PLATFORM/system/Library.h"

#include "PLATFORM/system/ModulePath.h"

#include <dlfcn.h>
#include <unistd.h>

namespace plat {
namespace {

std::string LastDlError()
{
    const char* text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

Library::~Library()
{
    Unload();
}

bool Library::Load(const std::string& name)
{
    Unload();
    m_error.clear();
    if (name.empty() || name.find('/') != std::string::npos) {
        m_error = "not a library name: " + name;
        return false;
    }
    const std::string file = "lib" + name + ".so";
    const std::string beside = ExecutableDir() + "/" + file;
    // Without a slash, dlopen searches the library path itself.
    m_path = access(beside.c_str(), F_OK) == 0 ? beside : file;
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = LastDlError();
        m_path.clear();
        return false;
    }
    return true;
}

void Library::Unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

void* Library::Symbol(const char* name)
{
    if (!m_handle) {
        m_error = "no library loaded";
        return nullptr;
    }
    // Clears any older error, so the text read below belongs to this lookup.
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address)
        m_error = LastDlError();
    return address;
}

}  // namespace plat
