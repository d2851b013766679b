/*
 * Runs matches and answers queries about the last one. Match stores the subject pointer and writes
 * offsets into the program; SubStart, SubLength, operator[] and GetReplaceString then read both,
 * so they need a preceding Match and a subject that is still alive. Errors are kept in the
 * program, or in the expression itself when it has none.
 */
#include "WVS/regexp/RegExp.h"

#include "WVS/regexp/RegCompiler.h"
#include "WVS/regexp/RegMatcher.h"

#include <atomic>
#include <cstring>

#if defined(__SANITIZE_THREAD__)
// The sanitizer does not model fences; the fence below is still correct.
#pragma GCC diagnostic ignored "-Wtsan"
#endif

using regexp::CRegProgram;
using regexp::kMaxSub;

namespace {
unsigned ClampIndex(unsigned n) { return n < unsigned(kMaxSub) ? n : unsigned(kMaxSub - 1); }
}  // namespace

CRegExp::CRegExp() = default;

CRegExp::CRegExp(const char* pattern, int flags) : m_program(regexp::Compile(pattern, flags)) {}

CRegExp::CRegExp(const CRegExp& other) = default;

CRegExp& CRegExp::operator=(const CRegExp& other) = default;

CRegExp::~CRegExp() = default;

bool CRegExp::CompiledOK() const { return m_program && m_program->compiledOK; }

void CRegExp::SetError(int error) { m_error = regexp::RegErrorText(error); }

bool CRegExp::HasProgram()
{
    if (!m_program)
        SetError(regexp::errNullRegexp);
    return m_program != nullptr;
}

void CRegExp::ClearErrorString()
{
    m_error.clear();
    if (m_program)
        m_program->error.clear();
}

bool CRegExp::Match(const char* subject)
{
    m_subject = subject;
    if (!HasProgram())
        return false;
    // Results are written into the program, so a shared one is copied before anything in it
    // changes.
    if (m_program.use_count() > 1) {
        m_program = std::make_shared<CRegProgram>(*m_program);
    } else {
        // Pairs with the release of the count by a copy that read this program
        // on another thread before letting go of it.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    CRegProgram& program = *m_program;
    program.ClearMatch();
    // Set before the early returns, so they leave the count of a failed match.
    program.subStrings = -1;
    if (!program.compiledOK)
        return false;  // keeps the compiler's reason
    ClearErrorString();
    if (!subject) {
        program.error = regexp::RegErrorText(regexp::errNullExec);
        return false;
    }
    const bool matched = regexp::Execute(program, subject);
    int set = 0;
    // "(a)(b)?" on "a" sets entries 0 and 1, which gives 1. "(a)?(b)" on "b" stops at entry 1 and
    // gives 0, although group 2 matched.
    while (set < kMaxSub && program.start[set] >= 0)
        ++set;
    program.subStrings = set - 1;
    return matched;
}

int CRegExp::SubStrings()
{
    return HasProgram() ? m_program->subStrings : -1;
}

int CRegExp::SubStart(unsigned n)
{
    if (!HasProgram())
        return -1;
    return m_program->start[ClampIndex(n)];
}

int CRegExp::SubLength(unsigned n)
{
    if (!HasProgram())
        return -1;
    n = ClampIndex(n);
    const int start = m_program->start[n];
    const int end = m_program->end[n];
    return start >= 0 && end >= start ? end - start : -1;
}

std::string CRegExp::operator[](unsigned n)
{
    const int length = SubLength(n);
    if (length < 0 || !m_subject)
        return {};
    return std::string(m_subject + SubStart(n), size_t(length));
}

std::string CRegExp::GetReplaceString(const char* replacement)
{
    if (!HasProgram())
        return {};
    if (!replacement) {
        m_program->error = regexp::RegErrorText(regexp::errNullSub);
        return {};
    }
    if (!m_program->compiledOK) {
        m_program->error = regexp::RegErrorText(regexp::errDamagedRegexp);
        return {};
    }
    std::string out;
    for (const char* p = replacement; *p;) {
        const char c = *p++;
        int group = -1;
        if (c == '&')
            group = 0;
        else if (c == '\\' && *p >= '0' && *p <= '9')
            group = *p++ - '0';
        if (group < 0) {
            // Before any other character the backslash itself is kept, also at the end of the
            // replacement.
            out += c == '\\' && (*p == '\\' || *p == '&') ? *p++ : c;
            continue;
        }
        const int length = SubLength(unsigned(group));
        if (length < 0 || !m_subject)
            continue;  // the group did not take part
        const char* text = m_subject + SubStart(unsigned(group));
        // A zero byte inside the recorded range means the subject is now shorter than when it was
        // matched. The text built so far is dropped.
        if (strnlen(text, size_t(length)) < size_t(length)) {
            m_program->error = regexp::RegErrorText(regexp::errDamagedMatch);
            return {};
        }
        out.append(text, size_t(length));
    }
    return out;
}

std::string CRegExp::GetErrorString() const
{
    return m_program ? m_program->error : m_error;
}

CRegExpEx::CRegExpEx(const CRegExpEx& other) : CRegExp(other), m_held(other.m_held)
{
    // The base copy still points into the other object's m_held; the offsets are equally valid in
    // this object's own copy.
    SetSubject(m_held.c_str());
}

CRegExpEx& CRegExpEx::operator=(const CRegExpEx& other)
{
    if (this != &other) {
        CRegExp::operator=(other);
        m_held = other.m_held;
        SetSubject(m_held.c_str());
    }
    return *this;
}

bool CRegExpEx::Match(const char* subject)
{
    if (!subject)
        return CRegExp::Match(nullptr);
    // Copied first, because the base class keeps only the pointer it is given.
    m_held = subject;
    return CRegExp::Match(m_held.c_str());
}
