/*
 * Keeps a line's escapes as separately allocated copies, looked up by code alone. Copying and
 * assigning a set go through the same Add as single commands.
 */
#include "WVS/print/EscCmd.h"

ZEB_IMPLEMENT_SERIAL(EscCmd, CObject, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(EscCode, EscCmd, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(EscCmdSet, CObject, CRuntimeClass::kNoSchema)

std::string EscCmd::SetValue(const std::string& value)
{
    std::string previous = std::move(m_value);
    m_value = value;
    return previous;
}

EscCmdSet::EscCmdSet(const EscCmdSet& other)
{
    *this + other;
}

EscCmdSet& EscCmdSet::operator=(const EscCmdSet& other)
{
    if (this != &other) {
        // Deletes the commands, so pointers from GetRef are no longer valid after an assignment.
        Clear();
        *this + other;
    }
    return *this;
}

EscCmd* EscCmdSet::Find(const EscCmd& cmd) const
{
    for (const auto& own : m_cmds)
        if (*own == cmd) return own.get();
    return nullptr;
}

void EscCmdSet::Add(const EscCmd& cmd)
{
    // The first command with a code wins; a later one is dropped together with its value.
    if (!Find(cmd)) m_cmds.push_back(std::make_unique<EscCmd>(cmd));
}

EscCmdSet& EscCmdSet::operator+(const EscCmd& cmd)
{
    Add(cmd);
    return *this;
}

EscCmdSet& EscCmdSet::operator+(const EscCmdSet& other)
{
    if (this != &other)
        for (const auto& cmd : other.m_cmds) Add(*cmd);
    return *this;
}
