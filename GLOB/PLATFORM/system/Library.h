#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// A shared library loaded by its short name: "DPLib" loads "libDPLib.so",
// looked up beside the program first, then on the library path. Unloaded
// when the object goes.
class ZEB_EXPORT Library {
public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // False, with Error() telling why, when the name is not a plain name or
    // the library cannot be found or loaded. Unloads what was loaded before.
    bool Load(const std::string& name);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }

    // The address of an exported symbol, or nullptr (with Error() set).
    void* Symbol(const char* name);
    template <class Fn>
    Fn Function(const char* name)
    {
        return reinterpret_cast<Fn>(Symbol(name));
    }

    // The file that was loaded: a full path beside the program, or the bare
    // file name when the library path supplied it.
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_path;
    std::string m_error;
};

}  // namespace plat
