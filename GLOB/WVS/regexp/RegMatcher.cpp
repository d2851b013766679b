#include "WVS/regexp/RegMatcher.h"

#include "PLATFORM/text/Ascii.h"

#include <bitset>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace regexp {
namespace {

// Bounds the work of one match, so a pattern that backtracks without end
// cannot freeze the thread that matches (a port thread, say).
constexpr uint64_t kMaxSteps = 100'000'000;

bool IsWordChar(char c) { return plat::IsAsciiAlnum(c) || c == '_'; }

// Bits of failed (node, position) states kept at most; past that a match
// goes on without remembering, and only the step bound stops it.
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
    // Repetition: the end last handed to the node after it; null before.
    const char* tried;
};

// The (node, position) states from which the rest of the program has failed:
// branch and repetition nodes, and the node after a repetition at each end
// the repetition gave it. Without back references that outcome depends on
// nothing else, so a state is explored once per subject: the work grows with
// pattern length times subject length instead of exponentially.
class FailedStates {
public:
    FailedStates(size_t codeSize, size_t subjectLength)
        : m_rowOf(codeSize, kNoRow), m_words((subjectLength + 64) / 64)
    {
    }

    bool Contains(int node, size_t position) const
    {
        const uint64_t* row = Row(node);
        return row && (row[position / 64] >> (position % 64) & 1);
    }

    void Add(int node, size_t position)
    {
        if (node < 0)
            return;
        uint32_t& row = m_rowOf[size_t(node)];
        if (row == kNoRow) {
            if ((m_bits.size() + m_words) * 64 > kMaxFailedBits)
                return;
            row = uint32_t(m_bits.size() / m_words);
            m_bits.resize(m_bits.size() + m_words);
        }
        m_bits[row * m_words + position / 64] |= uint64_t(1) << (position % 64);
    }

    // The highest position from last down to first whose state has not
    // failed, or -1 when all have; words counts the 64-bit words looked at.
    long LastOpen(int node, size_t first, size_t last, uint64_t& words) const
    {
        const uint64_t* row = Row(node);
        if (!row)
            return long(last);
        for (size_t word = last / 64;; --word) {
            ++words;
            uint64_t open = ~row[word];
            if (word == last / 64 && last % 64 != 63)
                open &= (uint64_t(1) << (last % 64 + 1)) - 1;
            if (open) {
                const size_t position = word * 64 + 63 - size_t(__builtin_clzll(open));
                return position >= first ? long(position) : -1;
            }
            if (word == first / 64)
                return -1;
        }
    }

private:
    static constexpr uint32_t kNoRow = UINT32_MAX;

    const uint64_t* Row(int node) const
    {
        if (node < 0 || m_rowOf[size_t(node)] == kNoRow)
            return nullptr;
        return &m_bits[m_rowOf[size_t(node)] * m_words];
    }

    std::vector<uint32_t> m_rowOf;  // by node: its row of bits, one per position
    size_t m_words;                 // per row
    std::vector<uint64_t> m_bits;
};

// The run a repetition found last, per repetition node: a start inside it, or
// a scan that reaches it, ends where it ended, so no character is scanned
// twice.
struct ScannedRun {
    const char* from;
    const char* end;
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
            if (!m_program.SetOf(node)[uint8_t(*m_input)])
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
                m_choices.push_back({node, next, uint32_t(m_trail.size()), m_input, nullptr, nullptr});
            }
            return Operand(node);
        case opStar:
        case opPlus:
            if (HasFailedHere(node))
                return kFailed;
            return Repetition(node);
        case opEnd:
            return kMatched;
        default:
            Mark(op);
            return next;
        }
    }

    // Whether the repetition fails at the input. It does when it failed one
    // character earlier and its operand takes that character: it then ends
    // where it ended there, and tries a subset of the ends it tried there.
    bool HasFailedHere(int node)
    {
        const size_t position = size_t(Offset(m_input));
        if (m_failed.Contains(node, position))
            return true;
        if (position == 0 || !m_failed.Contains(node, position - 1) || !OperandSet(Operand(node))[uint8_t(m_input[-1])])
            return false;
        m_failed.Add(node, position);
        return true;
    }

    // Greedy: takes as many as possible, then gives back one at a time.
    int Repetition(int node)
    {
        const char* from = m_input;
        const char* longest = Repeat(node);
        const char* least = from + (Op(node) == opStar ? 0 : 1);
        if (longest < least) {
            m_failed.Add(node, size_t(Offset(from)));
            return kFailed;
        }
        m_choices.push_back({node, Next(node), uint32_t(m_trail.size()), least, longest, nullptr});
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
            if (choice.tried)
                m_failed.Add(choice.node, size_t(Offset(choice.tried)));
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

    // The next shorter run from whose end the following node has not failed
    // yet and whose following character can match; kFailed once the least
    // run has been taken.
    int ResumeRepetition(Choice& choice)
    {
        const int next = choice.node;
        const char nextByte = next != -1 && Op(next) == opExactly ? *Text(Operand(next)) : '\0';
        while (choice.at) {
            uint64_t words = 0;
            const long open = m_failed.LastOpen(next, size_t(Offset(choice.input)), size_t(Offset(choice.at)), words);
            Step(words);
            if (open < 0)
                break;
            const char* end = m_subject + open;
            choice.at = end == choice.input ? nullptr : end - 1;
            if (!nextByte || *end == nextByte) {
                choice.tried = end;
                m_input = end;
                return next;
            }
            m_failed.Add(next, size_t(open));
        }
        choice.at = nullptr;
        choice.tried = nullptr;
        return kFailed;
    }

    // The bytes a one-character operand matches.
    std::bitset<256> OperandSet(int node) const
    {
        std::bitset<256> set;
        switch (Op(node)) {
        case opAny:
            return set.set().reset(0);
        case opExactly:
            return set.set(uint8_t(*Text(Operand(node))));
        case opAnyOf:
        case opAnyBut:
            return m_program.SetOf(node);
        default:
            Fail(errBadRepeat);
        }
    }

    // The end of the run of characters the repetition's operand matches. A
    // scan that reaches the run found last goes on where that one ended.
    const char* Repeat(int repetition)
    {
        ScannedRun& run = m_runs[repetition];
        if (run.from && run.from <= m_input && m_input <= run.end)
            return run.end;
        const std::bitset<256> set = OperandSet(Operand(repetition));
        const char* known = run.from && m_input < run.from ? run.from : nullptr;
        const char* at = m_input;
        while (at != known && set[uint8_t(*at)])
            ++at;
        Step(uint64_t(at - m_input));
        run = {m_input, at == known ? run.end : at};
        return run.end;
    }

    CRegProgram& m_program;
    const char* m_subject;
    const char* m_input = nullptr;
    uint64_t m_steps = 0;
    std::vector<Choice> m_choices;
    std::vector<MarkUndo> m_trail;
    FailedStates m_failed;
    std::unordered_map<int, ScannedRun> m_runs;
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
        program.error = "gave up after " + std::to_string(kMaxSteps) + " steps";
        return false;
    }
}

}  // namespace regexp
