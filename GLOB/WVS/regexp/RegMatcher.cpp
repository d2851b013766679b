#include "WVS/regexp/RegMatcher.h"

#include "PLATFORM/text/Ascii.h"

#include <cstring>

namespace regexp {
namespace {

bool IsWordChar(char c) { return plat::IsAsciiAlnum(c) || c == '_'; }

class CRegMatcher : CRegProgramAccessor, CRegErrorHandler {
public:
    CRegMatcher(CRegProgram& program, const char* subject)
        : CRegProgramAccessor(program.code), m_program(program), m_subject(subject)
    {
    }

    bool Run()
    {
        if (m_code.empty() || m_code[0] != kMagic)
            Fail(errCorrupted);
        const std::string& must = m_program.mustContain;
        if (!must.empty() && !std::strstr(m_subject, must.c_str()))
            return false;
        if (m_program.anchored)
            return TryAt(m_subject);
        if (m_program.firstByte) {
            const char first = char(m_program.firstByte);
            for (const char* at = std::strchr(m_subject, first); at; at = std::strchr(at + 1, first)) {
                if (TryAt(at))
                    return true;
            }
            return false;
        }
        const char* at = m_subject;
        do {
            if (TryAt(at))
                return true;
        } while (*at++);
        return false;
    }

private:
    int Offset(const char* at) const { return int(at - m_subject); }

    bool TryAt(const char* at)
    {
        m_program.ClearMatch();
        m_input = at;
        if (!MatchFrom(1))
            return false;
        m_program.start[0] = Offset(at);
        m_program.end[0] = Offset(m_input);
        return true;
    }

    // Runs the node chain from node; on success the input stands behind the match.
    bool MatchFrom(int node)
    {
        while (node != -1) {
            int next = Next(node);
            const uint8_t op = Op(node);
            switch (op) {
            case opBol:
                if (m_input != m_subject)
                    return false;
                break;
            case opEol:
                if (*m_input)
                    return false;
                break;
            case opWordStart:
                if (!IsWordChar(*m_input) || (m_input > m_subject && IsWordChar(m_input[-1])))
                    return false;
                break;
            case opWordEnd:
                if (IsWordChar(*m_input) || m_input == m_subject || !IsWordChar(m_input[-1]))
                    return false;
                break;
            case opAny:
                if (!*m_input)
                    return false;
                ++m_input;
                break;
            case opExactly: {
                const char* text = Text(Operand(node));
                const size_t len = std::strlen(text);
                if (std::strncmp(text, m_input, len) != 0)
                    return false;
                m_input += len;
                break;
            }
            case opAnyOf:
            case opAnyBut:
                if (!*m_input || (std::strchr(Text(Operand(node)), *m_input) != nullptr) != (op == opAnyOf))
                    return false;
                ++m_input;
                break;
            case opNothing:
            case opBack:
                break;
            case opBranch:
                if (next == -1 || Op(next) != opBranch) {
                    next = Operand(node);  // no alternative: no need to recurse
                    break;
                }
                return Alternatives(node);
            case opStar:
            case opPlus:
                return Repetition(node, next);
            case opEnd:
                return true;
            default:
                return Group(op, next);
            }
            node = next;
        }
        Fail(errCorruptedPointers);
    }

    bool Alternatives(int node)
    {
        do {
            const char* save = m_input;
            if (MatchFrom(Operand(node)))
                return true;
            m_input = save;
            node = Next(node);
        } while (node != -1 && Op(node) == opBranch);
        return false;
    }

    // Greedy: takes as many as possible, then gives back one at a time.
    bool Repetition(int node, int next)
    {
        const char nextByte = next != -1 && Op(next) == opExactly ? *Text(Operand(next)) : '\0';
        const int min = Op(node) == opStar ? 0 : 1;
        const char* save = m_input;
        for (int count = Repeat(Operand(node)); count >= min; --count) {
            m_input = save + count;
            if ((!nextByte || *m_input == nextByte) && MatchFrom(next))
                return true;
        }
        return false;
    }

    // Group marks are set on the way back from a successful match, so the
    // innermost (last) pass through a repeated group wins.
    bool Group(uint8_t op, int next)
    {
        if (op > opOpen && op < opOpen + kMaxSub)
            return MarkOnSuccess(m_program.start[op - opOpen], next);
        if (op > opClose && op < opClose + kMaxSub)
            return MarkOnSuccess(m_program.end[op - opClose], next);
        Fail(errCorruption);
    }

    bool MarkOnSuccess(int& mark, int next)
    {
        const char* save = m_input;
        if (!MatchFrom(next))
            return false;
        if (mark < 0)
            mark = Offset(save);
        return true;
    }

    // How many times the one-character operand matches from the input on.
    int Repeat(int node)
    {
        const char* at = m_input;
        const char* set = Text(Operand(node));
        switch (Op(node)) {
        case opAny:
            at += std::strlen(at);
            break;
        case opExactly:
            while (*at && *at == *set)
                ++at;
            break;
        case opAnyOf:
            while (*at && std::strchr(set, *at))
                ++at;
            break;
        case opAnyBut:
            while (*at && !std::strchr(set, *at))
                ++at;
            break;
        default:
            Fail(errBadRepeat);
        }
        const int count = int(at - m_input);
        m_input = at;
        return count;
    }

    CRegProgram& m_program;
    const char* m_subject;
    const char* m_input = nullptr;
};

}  // namespace

bool Execute(CRegProgram& program, const char* subject)
{
    try {
        CRegMatcher matcher(program, subject);
        return matcher.Run();
    } catch (const RegFailure& failure) {
        program.ClearMatch();
        program.error = RegErrorText(failure.error);
        return false;
    }
}

}  // namespace regexp
