/*
 * Turns a pattern string into node code for the matcher. Compile runs the same recursive descent
 * parser twice: CRegValidator only counts bytes, then CRegCompiler writes into a buffer of that
 * size. Expression, Branch, Piece and Atom nest in that order and pass flags up. A node is an
 * opcode and a two-byte distance to its successor, with its operand right behind. SetHints and
 * SetTables follow the finished links, so they must run after the second pass.
 */
#include "WVS/regexp/RegCompiler.h"

#include "PLATFORM/text/Ascii.h"

#include <cstring>

namespace regexp {
namespace {

// Properties of a parsed piece, passed up the parse.
enum : int {
    kHasWidth = 1,  // never matches the empty string
    kSimple = 2,    // one character wide: may be the operand of opStar/opPlus
    kStartsWithRepeat = 4,
};

// These end a literal run. A ']' is not among them, so outside a bracket expression it is an
// ordinary character.
constexpr const char* kMeta = "^$.[()|?+*\\";

bool IsRepeat(char c) { return c == '*' || c == '+' || c == '?'; }

void AppendBothCases(std::string& out, char letter)
{
    out += '[';
    out += plat::AsciiUpper(letter);
    out += plat::AsciiLower(letter);
    out += ']';
}

// Length of the bracket expression at text (which starts at '['), as the
// parser reads it; up to the end when it is not closed.
size_t BracketLength(const char* text)
{
    size_t i = 1;
    if (text[i] == '^')
        ++i;
    // A ']' or '-' in first place is a member, not the end: "[^]a]" has length 5. Bracket applies
    // the same rule, and the two must agree.
    if (text[i] == ']' || text[i] == '-')
        ++i;
    while (text[i] && text[i] != ']')
        ++i;
    return text[i] ? i + 1 : i;
}

}  // namespace

// Turns "a\d[x]" into "[Aa][Dd][x]". A bracket pair is still a one-character operand, so a
// repetition behind a letter keeps its meaning. Bracket expressions are copied as they are and
// stay case-sensitive.
std::string FoldCase(const char* pattern)
{
    std::string out;
    for (const char* p = pattern; *p;) {
        if (*p == '[') {
            const size_t len = BracketLength(p);
            out.append(p, len);
            p += len;
        } else if (*p == '\\' && plat::IsAsciiLetter(p[1])) {
            AppendBothCases(out, p[1]);
            p += 2;
        } else if (*p == '\\') {
            // The escaped character is copied along with its backslash, so the '[' of "\[" does
            // not start a bracket expression here.
            out += *p++;
            if (*p)
                out += *p++;
        } else if (plat::IsAsciiLetter(*p)) {
            AppendBothCases(out, *p++);
        } else {
            out += *p++;
        }
    }
    return out;
}

int CRegCompilerBase::Run()
{
    // The magic byte takes index 0, so the first node is at index 1, where SetHints and the
    // matcher start.
    EmitByte(kMagic);
    int flags = 0;
    Expression(false, flags);
    return flags;
}

// Alternatives, inside a group or at the top level.
int CRegCompilerBase::Expression(bool group, int& flags)
{
    flags = kHasWidth;
    int ret = -1;
    int number = 0;
    if (group) {
        // Numbering starts at 1, because sub-match 0 is the whole match.
        if (m_groups >= kMaxSub)
            Fail(errTooManyGroups);
        number = m_groups++;
        ret = EmitNode(uint8_t(opOpen + number));
    }

    int branchFlags = 0;
    const int first = Branch(branchFlags);
    if (group)
        SetTail(ret, first);
    else
        ret = first;
    for (;;) {
        // One alternative that can be empty is enough to make the whole expression possibly empty.
        if (!(branchFlags & kHasWidth))
            flags &= ~kHasWidth;
        flags |= branchFlags & kStartsWithRepeat;
        if (*m_pattern != '|')
            break;
        ++m_pattern;
        SetTail(ret, Branch(branchFlags));
    }

    const int ender = EmitNode(group ? uint8_t(opClose + number) : uint8_t(opEnd));
    SetTail(ret, ender);
    // Each alternative's operand chain must also lead to the closing node, or a match would run
    // off its end. SetOperandTail skips the nodes here that are not branches. In the counting pass
    // ret is -1 and the loop does not run.
    for (int node = ret; node != -1; node = Next(node))
        SetOperandTail(node, ender);

    if (group) {
        if (*m_pattern != ')')
            Fail(errUnterminatedGroup);
        ++m_pattern;
    } else if (*m_pattern) {
        Fail(*m_pattern == ')' ? errUnmatchedGroup : errJunkOnEnd);
    }
    return ret;
}

// One alternative: a sequence of pieces.
int CRegCompilerBase::Branch(int& flags)
{
    flags = 0;
    const int ret = EmitNode(opBranch);
    int chain = -1;
    bool empty = true;
    while (*m_pattern && *m_pattern != '|' && *m_pattern != ')') {
        int pieceFlags = 0;
        const int latest = Piece(pieceFlags);
        // One piece with width gives the whole sequence width.
        flags |= pieceFlags & kHasWidth;
        if (empty)
            flags |= pieceFlags & kStartsWithRepeat;
        else
            SetTail(chain, latest);
        chain = latest;
        empty = false;
    }
    if (empty)
        EmitNode(opNothing);
    return ret;
}

// An atom with an optional repetition. Simple operands get opStar/opPlus;
// others are built from branches and a back-pointer.
int CRegCompilerBase::Piece(int& flags)
{
    int atomFlags = 0;
    const int ret = Atom(atomFlags);
    const char op = *m_pattern;
    if (!IsRepeat(op)) {
        flags = atomFlags;
        return ret;
    }
    // A repeated operand that can match nothing could loop without moving forward, so "(a*)*" is
    // refused. "?" tries its operand only once and may take it.
    if (!(atomFlags & kHasWidth) && op != '?')
        Fail(errEmptyOperand);
    flags = op != '+' ? kStartsWithRepeat : kHasWidth;

    const bool simple = atomFlags & kSimple;
    if (op == '*' && simple) {
        InsertNode(opStar, ret);
    } else if (op == '*') {
        // x* becomes (x back-to-branch | nothing)
        InsertNode(opBranch, ret);
        // For "(a)*" at index 4 the group moves to 7, opBack lands at 21 and stores 17, which
        // leads back to 4. The operand's end must be linked to opBack first, so that the next call
        // finds opBack as the last node and sets its pointer.
        SetOperandTail(ret, EmitNode(opBack));
        SetOperandTail(ret, ret);
        SetTail(ret, EmitNode(opBranch));
        SetTail(ret, EmitNode(opNothing));
    } else if (op == '+' && simple) {
        InsertNode(opPlus, ret);
    } else if (op == '+') {
        // x+ becomes x (back-to-x | nothing)
        const int loop = EmitNode(opBranch);
        SetTail(ret, loop);
        // This opBack lies directly behind the loop branch and so is its operand.
        SetTail(EmitNode(opBack), ret);
        SetTail(loop, EmitNode(opBranch));
        SetTail(ret, EmitNode(opNothing));
    } else {
        // x? becomes (x | nothing)
        InsertNode(opBranch, ret);
        SetTail(ret, EmitNode(opBranch));
        const int nothing = EmitNode(opNothing);
        SetTail(ret, nothing);
        SetOperandTail(ret, nothing);
    }
    ++m_pattern;
    if (IsRepeat(*m_pattern))
        Fail(errNestedRepeat);
    return ret;
}

int CRegCompilerBase::Atom(int& flags)
{
    flags = 0;
    char c = *m_pattern++;
    switch (c) {
    case '^':
        return EmitNode(opBol);
    case '$':
        return EmitNode(opEol);
    case '.':
        flags |= kHasWidth | kSimple;
        return EmitNode(opAny);
    case '[':
        flags |= kHasWidth | kSimple;
        return Bracket();
    case '(': {
        int groupFlags = 0;
        const int ret = Expression(true, groupFlags);
        // kSimple is not passed on, so even "(a)*" takes the branch form, which runs the group's
        // mark nodes on each pass.
        flags |= groupFlags & (kHasWidth | kStartsWithRepeat);
        return ret;
    }
    case '\0':
    case '|':
    case ')':
        Fail(errUnexpected);
    case '?':
    case '+':
    case '*':
        Fail(errFollowsNothing);
    case '\\': {
        c = *m_pattern++;
        if (c == '\0')
            Fail(errTrailingBackslash);
        if (c == '<')
            return EmitNode(opWordStart);
        if (c == '>')
            return EmitNode(opWordEnd);
        flags |= kHasWidth | kSimple;
        const int ret = EmitNode(opExactly);
        EmitByte(uint8_t(c));
        EmitByte(0);
        return ret;
    }
    default:
        --m_pattern;
        return Literal(flags);
    }
}

int CRegCompilerBase::Bracket()
{
    int ret;
    if (*m_pattern == '^') {
        ret = EmitNode(opAnyBut);
        ++m_pattern;
    } else {
        ret = EmitNode(opAnyOf);
    }
    if (*m_pattern == ']' || *m_pattern == '-')
        EmitByte(uint8_t(*m_pattern++));
    while (*m_pattern && *m_pattern != ']') {
        if (*m_pattern != '-') {
            EmitByte(uint8_t(*m_pattern++));
            continue;
        }
        ++m_pattern;
        if (*m_pattern == ']' || *m_pattern == '\0') {
            EmitByte('-');
            continue;
        }
        // The range's first character is already in the set.
        int from = uint8_t(m_pattern[-2]) + 1;
        // In "a-e" the 'a' is already stored, so from is 'b' and "bcde" is added. For "a-a" from
        // is to + 1 and nothing is added; "b-a" gives 99 > 98 and fails. The int type lets the
        // loop end when to is 255.
        const int to = uint8_t(*m_pattern);
        if (from > to + 1)
            Fail(errBadRange);
        for (; from <= to; ++from)
            EmitByte(uint8_t(from));
        ++m_pattern;
    }
    // The set is stored as a zero-terminated string, which is how SetTables reads it.
    EmitByte(0);
    if (*m_pattern != ']')
        Fail(errUnmatchedBracket);
    ++m_pattern;
    return ret;
}

// A run of ordinary characters is one node; a repetition behind it takes only
// its last character, which then forms a node of its own.
int CRegCompilerBase::Literal(int& flags)
{
    size_t len = std::strcspn(m_pattern, kMeta);
    if (len == 0)
        Fail(errStrcspn);
    // For "abc*" this leaves "ab"; the next call reads "c" alone and marks it simple.
    if (len > 1 && IsRepeat(m_pattern[len]))
        --len;
    flags |= kHasWidth;
    if (len == 1)
        flags |= kSimple;
    const int ret = EmitNode(opExactly);
    for (; len > 0; --len)
        EmitByte(uint8_t(*m_pattern++));
    EmitByte(0);
    return ret;
}

const std::vector<uint8_t> CRegValidator::s_none;

// Must count exactly what CRegCompiler writes, since that pass never grows its buffer. "ab" takes
// 13 bytes: magic 1, branch 3, literal 3 + 2 + 1, end 3.
int CRegValidator::EmitNode(uint8_t)
{
    m_size += 3;
    return -1;
}

int CRegCompiler::EmitNode(uint8_t op)
{
    const int node = m_pos;
    m_out[m_pos++] = op;
    m_out[m_pos++] = 0;
    m_out[m_pos++] = 0;
    return node;
}

void CRegCompiler::EmitByte(uint8_t byte) { m_out[m_pos++] = byte; }

void CRegCompiler::InsertNode(uint8_t op, int operand)
{
    // Links inside the operand are relative and survive the move. No link from outside leads into
    // it yet, because Branch connects a piece only after Piece returns.
    std::memmove(&m_out[operand + 3], &m_out[operand], m_pos - operand);
    m_pos += 3;
    m_out[operand] = op;
    m_out[operand + 1] = 0;
    m_out[operand + 2] = 0;
}

void CRegCompiler::SetTail(int node, int target)
{
    // Walks to the end of the chain, so a whole piece can be linked through its first node.
    // Distances are stored high byte first, and only opBack counts backwards.
    int last = node;
    for (int next = Next(last); next != -1; next = Next(last))
        last = next;
    const int offset = Op(last) == opBack ? last - target : target - last;
    m_out[last + 1] = uint8_t(offset >> 8);
    m_out[last + 2] = uint8_t(offset);
}

void CRegCompiler::SetOperandTail(int node, int target)
{
    if (Op(node) == opBranch)
        SetTail(Operand(node), target);
}

void CRegCompiler::SetHints(CRegProgram& program) const
{
    const int top = 1;
    if (Op(Next(top)) != opEnd)
        return;  // more than one alternative
    int node = Operand(top);
    if (Op(node) == opExactly)
        program.firstByte = m_out[Operand(node)];
    else if (Op(node) == opBol)
        program.anchored = true;

    // The walk stays on the top-level chain and does not enter groups or repetition operands, so
    // it sees only text that each match must contain. On a tie the later one wins: "ab(c|d)ef"
    // gives "ef". Letters folded for flag 1 are sets and give no hint.
    size_t longest = 0;
    for (; node != -1; node = Next(node)) {
        if (Op(node) != opExactly)
            continue;
        const char* text = Text(Operand(node));
        const size_t len = std::strlen(text);
        if (len >= longest) {
            longest = len;
            program.mustContain.assign(text, len);
        }
    }
}

void CRegCompiler::SetTables(CRegProgram& program) const
{
    program.setOfNode.assign(m_out.size(), 0);
    program.sets.clear();
    // Nodes lie one after the other; only three kinds carry a text operand.
    for (size_t node = 1; node < m_out.size();) {
        const uint8_t op = Op(int(node));
        const int operand = Operand(int(node));
        node = size_t(operand);
        if (op != opAnyOf && op != opAnyBut && op != opExactly)
            continue;
        const char* text = Text(operand);
        node += std::strlen(text) + 1;
        if (op == opExactly)
            continue;
        std::bitset<256> set;
        for (; *text; ++text)
            set.set(uint8_t(*text));
        // Byte 0 is taken out so that a negated set cannot match the end of the subject and step
        // past it.
        if (op == opAnyBut)
            set.flip().reset(0);
        program.setOfNode[size_t(operand) - 3] = uint16_t(program.sets.size());
        program.sets.push_back(set);
    }
}

std::shared_ptr<CRegProgram> Compile(const char* pattern, int flags)
{
    auto program = std::make_shared<CRegProgram>();
    program->ClearMatch();
    if (!pattern) {
        program->error = RegErrorText(errNullComp);
        return program;
    }
    // Declared out here because pattern points into it during both passes.
    std::string folded;
    if (flags & 1) {
        folded = FoldCase(pattern);
        pattern = folded.c_str();
    }
    try {
        // Syntax errors surface in this pass, before any code is allocated.
        CRegValidator validator(pattern);
        validator.Run();
        if (validator.Size() > kMaxCode)
            throw RegFailure{errTooBig};
        program->code.assign(size_t(validator.Size()), 0);
        CRegCompiler compiler(pattern, program->code);
        compiler.Run();
        compiler.SetHints(*program);
        compiler.SetTables(*program);
        program->compiledOK = true;
    } catch (const RegFailure& failure) {
        program->error = RegErrorText(failure.error);
        program->code.clear();
    }
    return program;
}

}  // namespace regexp
