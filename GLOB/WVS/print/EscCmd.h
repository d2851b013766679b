#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <memory>
#include <string>
#include <vector>

// One escape of a print line: '&' and a character, standing for a value
// filled in when the page is prepared ('&' 'P': the page number).
class ZEB_EXPORT EscCmd : public CObject {
    ZEB_DECLARE_CLASS(EscCmd)
public:
    EscCmd() = default;
    explicit EscCmd(char code) : m_code(code) {}
    ~EscCmd() override = default;
    EscCmd(const EscCmd&) = default;
    EscCmd& operator=(const EscCmd&) = default;

    char GetCode() const { return m_code; }
    // Replaces the value and gives back the previous one.
    std::string SetValue(const std::string& value);
    std::string& GetValue() { return m_value; }
    const std::string& GetValue() const { return m_value; }
    // Equal codes; the values are not compared.
    bool operator==(const EscCmd& other) const { return m_code == other.m_code; }

private:
    char m_code = 0;
    std::string m_value;
};

// The same shape under its other name; kept for callers that use it.
class ZEB_EXPORT EscCode : public EscCmd {
    ZEB_DECLARE_CLASS(EscCode)
public:
    using EscCmd::EscCmd;
    EscCode() = default;
};

// The escapes of one line, at most one per character, in the order added.
class ZEB_EXPORT EscCmdSet : public CObject {
    ZEB_DECLARE_CLASS(EscCmdSet)
public:
    EscCmdSet() = default;
    EscCmdSet(const EscCmdSet& other);
    ~EscCmdSet() override = default;
    EscCmdSet& operator=(const EscCmdSet& other);

    void Clear() { m_cmds.clear(); }
    int GetCount() const { return static_cast<int>(m_cmds.size()); }
    int IsIn(const EscCmd& cmd) const { return Find(cmd) ? 1 : 0; }
    // The set's own command with the same code, or null.
    EscCmd* GetRef(const EscCmd& cmd) const { return Find(cmd); }
    // Appends a copy unless a command with that code is already in the set.
    void Add(const EscCmd& cmd);

    EscCmdSet& operator+(const EscCmd& cmd);
    EscCmdSet& operator+(const EscCmdSet& other);

private:
    EscCmd* Find(const EscCmd& cmd) const;

    std::vector<std::unique_ptr<EscCmd>> m_cmds;
};
