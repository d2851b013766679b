#pragma once

#include <string>
#include <vector>

namespace korproject {

// The recently opened projects the File menu offers, newest first, kept in
// the profile section "Recent File List" as "File1" ... "File8".
class CRecentFileList {
public:
    static constexpr size_t kSize = 8;

    void ReadList();
    void WriteList() const;
    // The path goes to the top; a path listed already moves there. Taken by
    // value: a caller may pass one of the list's own entries, which Add erases.
    void Add(std::string path);
    void Remove(size_t index);

    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

// The menu text of an entry: "&<number> " and the path shortened as the
// status bar does.
std::string RecentFileMenuText(size_t index, const std::string& path);

}  // namespace korproject
