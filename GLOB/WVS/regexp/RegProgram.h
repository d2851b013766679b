#pragma once

// Compiled form of a regular expression, shared by copies of a CRegExp.
// Internal to the library.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace regexp {

// Entry 0 is the whole match, entries 1 to 19 the groups.
constexpr int kMaxSub = 20;
// Next-pointers are 16-bit offsets, which bounds the node code.
constexpr long kMaxCode = 32766;

// Error numbers; their texts are RegErrorText(n).
enum RegError : int {
    errNone = 0,
    errNullExec = 1,
    errCorrupted,
    errCorruption,
    errCorruptedPointers,
    errBadRepeat,
    errCorruptedOpcode,
    errNullSub,
    errDamagedRegexp,
    errDamagedMatch,
    errNullComp,
    errTooBig,
    errTooManyGroups,
    errUnterminatedGroup,
    errUnmatchedGroup,
    errJunkOnEnd,
    errEmptyOperand,
    errNestedRepeat,
    errBadRange,
    errUnmatchedBracket,
    errUnexpected,
    errFollowsNothing,
    errTrailingBackslash,
    errStrcspn,
    errNullRegexp,
};

const char* RegErrorText(int error);

// Node operations. A node is {op, next offset high, next offset low, operand}.
enum RegOp : uint8_t {
    opEnd = 0,      // end of the program
    opBol,          // start of the subject
    opEol,          // end of the subject
    opAny,          // any character
    opAnyOf,        // one of the zero-terminated operand's characters
    opAnyBut,       // none of them
    opBranch,       // try the operand, else the next branch
    opBack,         // next-pointer points backwards
    opExactly,      // the zero-terminated operand literally
    opNothing,      // matches the empty string
    opStar,         // simple operand, 0 or more times
    opPlus,         // simple operand, 1 or more times
    opWordStart,    // start of a word
    opWordEnd,      // end of a word
    opOpen = 20,    // + group number: group starts here
    opClose = 40,   // + group number: group ends here
};

// Marks the start of valid node code.
constexpr uint8_t kMagic = 0234;

struct CRegProgram {
    std::string error;
    // Offsets into the subject of the last match; -1 where not set.
    std::array<int, kMaxSub> start{};
    std::array<int, kMaxSub> end{};
    bool compiledOK = false;
    int subStrings = -1;
    std::vector<uint8_t> code;
    // Hints: the byte every match begins with (0: none), anchored at the
    // start, and a literal every match contains (empty: none).
    uint8_t firstByte = 0;
    bool anchored = false;
    std::string mustContain;
    // The bytes each bracket-set node matches (never the zero), by node, so
    // a character is tested with one lookup however long the set is.
    std::vector<uint16_t> setOfNode;
    std::vector<std::bitset<256>> sets;

    const std::bitset<256>& SetOf(int node) const { return sets[setOfNode[size_t(node)]]; }

    void ClearMatch()
    {
        start.fill(-1);
        end.fill(-1);
    }
};

// Reads nodes of a program's code.
class CRegProgramAccessor {
protected:
    explicit CRegProgramAccessor(const std::vector<uint8_t>& code) : m_code(code) {}

    uint8_t Op(int node) const { return m_code[node]; }
    int Operand(int node) const { return node + 3; }
    // The following node, or -1 at the end of a chain (and for -1 itself).
    int Next(int node) const
    {
        if (node < 0)
            return -1;
        const int offset = m_code[node + 1] << 8 | m_code[node + 2];
        if (offset == 0)
            return -1;
        return Op(node) == opBack ? node - offset : node + offset;
    }
    const char* Text(int at) const { return reinterpret_cast<const char*>(&m_code[at]); }

    const std::vector<uint8_t>& m_code;
};

// Carries the first error out of the nested parse.
struct RegFailure {
    int error;
};

class CRegErrorHandler {
protected:
    [[noreturn]] static void Fail(int error) { throw RegFailure{error}; }
};

}  // namespace regexp
