/*
 * Keeps project paths in the user's profile as entries Project1, Project2 and so on, with Count as
 * the highest number in use. Add returns the number of a path already listed or appends a new one.
 * Remove deletes an entry but leaves Count alone, so the other numbers stay valid and Find has to
 * step over gaps.
 */
#include "KORPROJECT/project/ProjectList.h"

#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"

#include <filesystem>

namespace {

std::string EntryName(int number) { return "Project" + std::to_string(number); }

// Two spellings of one file compare equal; an empty entry (a gap) matches nothing.
std::string Comparable(const std::string& path)
{
    if (path.empty()) return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Purely textual: "/d/x/../Netz.prj" becomes "/d/Netz.prj", but links are not resolved.
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

int ProjectList::Add(const std::string& path)
{
    plat::KeyStoreScope profile(HKEY_CURRENT_USER);
    int number = Find(path);
    if (number != 0) return number;
    // Gaps are not refilled: with Count 3 the path becomes Project4. A failed write or flush gives
    // 0, which is never a valid number.
    number = GetCount() + 1;
    if (!plat::WriteProfileString(m_section, EntryName(number), path) ||
        !plat::WriteProfileInt(m_section, "Count", number) || !profile.Flush())
        return 0;
    return number;
}

bool ProjectList::Remove(int number) { return plat::DeleteProfileEntry(m_section, EntryName(number)); }

int ProjectList::Find(const std::string& path) const
{
    const std::string wanted = Comparable(path);
    if (wanted.empty()) return 0;
    const plat::KeyStoreScope profile(HKEY_CURRENT_USER);  // one read of the list, however long
    const int count = GetCount();
    for (int n = 1; n <= count; ++n)
        if (Comparable(plat::GetProfileString(m_section, EntryName(n))) == wanted)
            return n;
    return 0;
}

int ProjectList::GetCount() const { return plat::GetProfileInt(m_section, "Count", 0); }

void ProjectList::SetCount(int count) { plat::WriteProfileInt(m_section, "Count", count); }

std::string ProjectList::GetPath(int number) const
{
    return plat::GetProfileString(m_section, EntryName(number), kNoProject);
}
