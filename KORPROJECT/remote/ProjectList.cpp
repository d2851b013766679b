/*
 * Keeps the project list in the profile as entries Project1, Project2 and so on beside their
 * Count, with nothing cached here.
 */
#include "KORPROJECT/remote/ProjectList.h"

#include "PLATFORM/profile/AppProfile.h"

namespace {

std::string EntryName(int number) { return "Project" + std::to_string(number); }

}  // namespace

// A path listed already keeps its number. With Count 3 a new one is written as Project4 before
// Count becomes 4.
int ProjectList::Add(const std::string& path)
{
    int number = Find(path);
    if (number == 0) {
        number = GetCount() + 1;
        plat::WriteProfileString(m_section, EntryName(number), path);
        SetCount(number);
    }
    return number;
}

// Count stays as it is, so the other entries keep their numbers.
void ProjectList::Remove(int number) { plat::DeleteProfileEntry(m_section, EntryName(number)); }

int ProjectList::Find(const std::string& path) const
{
    const int count = GetCount();
    for (int n = 1; n <= count; ++n)
        if (plat::GetProfileString(m_section, EntryName(n)) == path)
            return n;
    return 0;
}

int ProjectList::GetCount() const { return plat::GetProfileInt(m_section, "Count", 0); }

void ProjectList::SetCount(int count) { plat::WriteProfileInt(m_section, "Count", count); }

std::string ProjectList::GetPath(int number) const
{
    return plat::GetProfileString(m_section, EntryName(number), kNoProject);
}
