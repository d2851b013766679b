#pragma once

#include <string>

// The known project files, numbered from 1, in a section of the application
// profile: "Count" is the highest number handed out, "Project<n>" the path of
// number n. Numbers are never reused; a removed number leaves a gap.
class ProjectList {
public:
    static constexpr const char* kNoProject = "NO Project";

    explicit ProjectList(std::string section) : m_section(std::move(section)) {}
    virtual ~ProjectList() = default;

    // The number of an entry that already holds the path, else Count + 1;
    // 0 when the path cannot be stored (Count then stays). One read of the
    // profile and at most one write, however long the list.
    virtual int Add(const std::string& path);
    // Removes the entry; Count stays. False when the profile could not be
    // written: the entry then stays too.
    virtual bool Remove(int number);
    // The first number whose entry holds the path, 0 if none. Paths compare
    // made absolute and lexically normal; letter case counts.
    int Find(const std::string& path) const;
    int GetCount() const;
    void SetCount(int count);
    // The entry's path, kNoProject when it has none.
    std::string GetPath(int number) const;

private:
    std::string m_section;
};
