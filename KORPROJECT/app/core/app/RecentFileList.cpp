/*
 * Keeps a short list of paths in memory and copies it to and from the user's profile. ReadList
 * replaces the list in memory, Add and Remove change only the memory, and WriteList must follow
 * for a change to last. RecentFileMenuText numbers from one, as the stored entry names do.
 */
#include "KORPROJECT/app/core/app/RecentFileList.h"

#include "KORPROJECT/app/core/frame/ShortenedPath.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"

#include <algorithm>

namespace korproject {
namespace {

constexpr const char* kSection = "Recent File List";

std::string EntryName(size_t index)
{
    return "File" + std::to_string(index + 1);
}

}  // namespace

void CRecentFileList::ReadList()
{
    m_paths.clear();
    const plat::KeyStoreScope profile(HKEY_CURRENT_USER);  // one read for all entries
    for (size_t index = 0; index < kSize; ++index) {
        std::string path = plat::GetProfileString(kSection, EntryName(index), "");
        // An empty or absent entry is skipped and later ones move up: with only File1 and File3
        // set, the list holds two paths, at indices 0 and 1.
        if (!path.empty()) m_paths.push_back(std::move(path));
    }
}

// Entries beyond the list are removed, so a shorter list leaves no old ones.
void CRecentFileList::WriteList() const
{
    const plat::KeyStoreScope profile(HKEY_CURRENT_USER);  // one read and one write for all entries
    for (size_t index = 0; index < kSize; ++index) {
        if (index < m_paths.size())
            plat::WriteProfileString(kSection, EntryName(index), m_paths[index]);
        else
            plat::DeleteProfileEntry(kSection, EntryName(index));
    }
}

void CRecentFileList::Add(std::string path)
{
    if (path.empty()) return;
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    m_paths.insert(m_paths.begin(), std::move(path));
    // A ninth path pushes out the last, oldest one.
    if (m_paths.size() > kSize) m_paths.resize(kSize);
}

void CRecentFileList::Remove(size_t index)
{
    // An index past the end is ignored.
    if (index < m_paths.size()) m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string RecentFileMenuText(size_t index, const std::string& path)
{
    return "&" + std::to_string(index + 1) + " " + ShortenedPath(path);
}

}  // namespace korproject
