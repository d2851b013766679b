#include "WVS/regexp/RegMatcher.h"

#include "PLATFORM/text/Ascii.h"
#include "WVS/log/Log.h"

#include <cstring>
#include <vector>

namespace regexp {
namespace {

// Bounds the work of one match, so a pattern that backtracks without end
// cannot freeze the thread that matches (a port thread, say).
constexpr uint64_t kMaxSteps = 100'000'000;

bool IsWordChar(char c) { return plat::IsAsciiAlnum(c) || c == '_'; }

// Whether a character other than the zero is in the zero-terminated set. A
// plain loop: the set is short, and this runs once per character tried.
bool InSet(const char* set, char c)
{
    for (; *set; ++set) {
        if (*set == c)
            return true;
    }
    return false;
}

// Bits of failed (choice node, position) states kept at most; past that a
// match goes on without remembering, and only the step bound stops it.
constexpr size_t kMaxFailedBits = size_t(1) << 27;

// Thrown when a match has used up its steps.
struct StepLimitReached {};

// A place to go back to when the rest of the match fails.
struct Choice {
    // The branch or repetition node that made the choice.
    int origin;
    // A branch node: its next alternative (-1 once the last is taken); a
    // repetition: the node after it.
    int node;
    // Undo marker: the length of the mark trail when the choice was made.
    uint32_t marks;
    // Branch: where the alternatives start. Repetition: its least end.
    const char* input;
    // Repetition: the end to try next, one character further back each time;
    // null once the least end has been taken.
    const char* at;
};

// The (choice node, position) states from which the rest of the program has
// failed. Without back references that outcome depends on nothing else, so a
// state is explored once per subject: the work grows with pattern length
// times subject length instead of exponentially.
class FailedStates {
public:
    FailedStates(size_t codeSize, size_t subjectLength) : m_rowOf(codeSize, kNoRow), m_positions(subjectLength + 1) {}

    bool Contains(int node, size_t position) const
    {
        const uint32_t row = m_rowOf[size_t(node)];
        return row != kNoRow && m_bits[row * m_positions + position];
    }

    void Add(int node, size_t position)
    {
        uint32_t& row = m_rowOf[size_t(node)];
        if (row == kNoRow) {
            if (m_bits.size() + m_positions > kMaxFailedBits)
                return;
            row = uint32_t(m_bits.size() / m_positions);
            m_bits.resize(m_bits.size() + m_positions);
        }
        m_bits[row * m_positions + position] = true;
    }

private:
    static constexpr uint32_t kNoRow = UINT32_MAX;

    std::vector<uint32_t> m_rowOf;  // by node: its row of bits, one per position
    size_t m_positions;
    std::vector<bool> m_bits;
};

// A group mark as it was before the match moved over it.
struct MarkUndo {
    int* slot;
    int old;
};

// Backtracking keeps its state on heap stacks, so the subject's length is
// bounded by memory and by the step limit, never by the thread's stack.
class CRegMatcher : CRegProgramAccessor, CRegErrorHandler {
public:
    CRegMatcher(CRegProgram& program, const char* subject)
        : CRegProgramAccessor(program.code), m_program(program), m_subject(subject),
          m_failed(program.code.size(), std::strlen(subject))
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
        m_choices.clear();
        m_trail.clear();
        m_input = at;
        if (!MatchFrom(1)) {
            UndoMarks(0);  // marks made after the last choice stay otherwise
            return false;
        }
        m_program.start[0] = Offset(at);
        m_program.end[0] = Offset(m_input);
        return true;
    }

    void Step(uint64_t count = 1)
    {
        m_steps += count;
        if (m_steps > kMaxSteps)
            throw StepLimitReached{};
    }

    // Runs the node chain from node, backtracking to the latest choice when a
    // node fails; on success the input stands behind the match.
    bool MatchFrom(int node)
    {
        for (;;) {
            if (node == -1)
                Fail(errCorruptedPointers);
            Step();
            const int result = Perform(node);
            if (result == kMatched)
                return true;
            if (result != kFailed)
                node = result;
            else if ((node = Backtrack()) == kFailed)
                return false;
        }
    }

    // Results besides a node; -1 is a broken chain.
    static constexpr int kFailed = -2;
    static constexpr int kMatched = -3;

    // Matches one node; returns the node to go on with, kFailed or kMatched.
    int Perform(int node)
    {
        const int next = Next(node);
        const uint8_t op = Op(node);
        switch (op) {
        case opBol:
            return m_input == m_subject ? next : kFailed;
        case opEol:
            return *m_input ? kFailed : next;
        case opWordStart:
            return !IsWordChar(*m_input) || (m_input > m_subject && IsWordChar(m_input[-1])) ? kFailed : next;
        case opWordEnd:
            return IsWordChar(*m_input) || m_input == m_subject || !IsWordChar(m_input[-1]) ? kFailed : next;
        case opAny:
            if (!*m_input)
                return kFailed;
            ++m_input;
            return next;
        case opExactly: {
            const char* text = Text(Operand(node));
            const size_t len = std::strlen(text);
            if (std::strncmp(text, m_input, len) != 0)
                return kFailed;
            m_input += len;
            return next;
        }
        case opAnyOf:
        case opAnyBut:
            if (!*m_input || InSet(Text(Operand(node)), *m_input) != (op == opAnyOf))
                return kFailed;
            ++m_input;
            return next;
        case opNothing:
        case opBack:
            return next;
        case opBranch:
            // Only a following branch is an alternative worth coming back to.
            if (next != -1 && Op(next) == opBranch) {
                if (m_failed.Contains(node, size_t(Offset(m_input))))
                    return kFailed;
                m_choices.push_back({node, next, uint32_t(m_trail.size()), m_input, nullptr});
            }
            return Operand(node);
        case opStar:
        case opPlus:
            if (m_failed.Contains(node, size_t(Offset(m_input))))
                return kFailed;
            return Repetition(node);
        case opEnd:
            return kMatched;
        default:
            Mark(op);
            return next;
        }
    }

    // Greedy: takes as many as possible, then gives back one at a time.
    int Repetition(int node)
    {
        const char* from = m_input;
        const char* longest = Repeat(Operand(node));
        const char* least = from + (Op(node) == opStar ? 0 : 1);
        if (longest < least) {
            m_failed.Add(node, size_t(Offset(from)));
            return kFailed;
        }
        m_choices.push_back({node, Next(node), uint32_t(m_trail.size()), least, longest});
        return Backtrack();
    }

    // Group marks are overwritten on the way, so the last pass through a
    // repeated group wins; a backtrack restores them from the trail.
    void Mark(uint8_t op)
    {
        int* slot = nullptr;
        if (op > opOpen && op < opOpen + kMaxSub)
            slot = &m_program.start[op - opOpen];
        else if (op > opClose && op < opClose + kMaxSub)
            slot = &m_program.end[op - opClose];
        else
            Fail(errCorruption);
        m_trail.push_back({slot, *slot});
        *slot = Offset(m_input);
    }

    // Resumes at the latest choice that has something left to try; kFailed
    // when none has. A choice with nothing left has failed from its state.
    int Backtrack()
    {
        while (!m_choices.empty()) {
            Choice& choice = m_choices.back();
            UndoMarks(choice.marks);
            const int node = Op(choice.origin) == opBranch ? ResumeBranch(choice) : ResumeRepetition(choice);
            if (node != kFailed)
                return node;
            // A repetition's least end is one past its start for "+".
            const char* from = choice.input - (Op(choice.origin) == opPlus ? 1 : 0);
            m_failed.Add(choice.origin, size_t(Offset(from)));
            m_choices.pop_back();
        }
        return kFailed;
    }

    void UndoMarks(uint32_t size)
    {
        while (m_trail.size() > size) {
            *m_trail.back().slot = m_trail.back().old;
            m_trail.pop_back();
        }
    }

    // The next alternative; kFailed once the last one has been taken.
    int ResumeBranch(Choice& choice)
    {
        const int alternative = choice.node;
        if (alternative == -1)
            return kFailed;
        m_input = choice.input;
        const int after = Next(alternative);
        choice.node = after != -1 && Op(after) == opBranch ? after : -1;
        return Operand(alternative);
    }

    // The next shorter run whose following character can match; kFailed once
    // the least run has been taken.
    int ResumeRepetition(Choice& choice)
    {
        const int next = choice.node;
        const char nextByte = next != -1 && Op(next) == opExactly ? *Text(Operand(next)) : '\0';
        while (choice.at) {
            Step();
            const char* end = choice.at;
            choice.at = end == choice.input ? nullptr : end - 1;
            if (!nextByte || *end == nextByte) {
                m_input = end;
                return next;
            }
        }
        return kFailed;
    }

    // The end of the run of characters the one-character operand matches.
    const char* Repeat(int node)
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
            while (*at && InSet(set, *at))
                ++at;
            break;
        case opAnyBut:
            while (*at && !InSet(set, *at))
                ++at;
            break;
        default:
            Fail(errBadRepeat);
        }
        Step(uint64_t(at - m_input));
        return at;
    }

    CRegProgram& m_program;
    const char* m_subject;
    const char* m_input = nullptr;
    uint64_t m_steps = 0;
    std::vector<Choice> m_choices;
    std::vector<MarkUndo> m_trail;
    FailedStates m_failed;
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
    } catch (const StepLimitReached&) {
        program.ClearMatch();
        zebutil::LogErr("CRegExp::Match: gave up after %llu steps", static_cast<unsigned long long>(kMaxSteps));
        return false;
    }
}

}  // namespace regexp
