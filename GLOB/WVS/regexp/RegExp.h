#pragma once

#include "PLATFORM/Export.h"

#include <memory>
#include <string>

namespace regexp {
struct CRegProgram;
}

// A regular expression of the classic compact kind: "|" alternatives, "*", "+"
// and "?" (greedy), ".", "^", "$", "[...]" and "[^...]" sets, "(...)" groups
// (at most 19), "\<" and "\>" word boundaries, "\" for a literal character.
// Word characters are ASCII letters, digits and "_"; every byte from 0x80 up
// matches only itself.
//
// Copies share the compiled program; Match takes a private copy first when
// the program is shared, so one expression's sub-matches never change under
// another. One expression object is used by one thread at a time.
class ZEB_EXPORT CRegExp {
public:
    // Without a program: every query reports "NULL regexp".
    CRegExp();
    // Flag 1: letters match without regard to case.
    CRegExp(const char* pattern, int flags = 0);
    CRegExp(const CRegExp& other);
    CRegExp& operator=(const CRegExp& other);
    ~CRegExp();

    bool CompiledOK() const;
    // Matches the subject, which must outlive the queries on this match.
    bool Match(const char* subject);
    // Groups that matched, counted up to the first one that did not take part;
    // 0 when only the whole match is set, -1 after a failed match.
    int SubStrings();
    // Offset and length of sub-match n (0: whole match); -1 when it is not set.
    // Indexes of 20 or more are taken as 19.
    int SubStart(unsigned n);
    int SubLength(unsigned n);
    // Text of sub-match n; empty when the group did not take part.
    std::string operator[](unsigned n);
    // The replacement with "&" (or "\0") as the whole match and "\1" to "\9"
    // as the groups; "\\" and "\&" stand for the character itself.
    std::string GetReplaceString(const char* replacement);
    std::string GetErrorString() const;

protected:
    // Points the queries at a subject already matched (the same text elsewhere).
    void SetSubject(const char* subject) { m_subject = subject; }

private:
    void ClearErrorString();
    // Checks for a program; sets "NULL regexp" without one.
    bool HasProgram();
    void SetError(int error);

    const char* m_subject = nullptr;
    std::string m_error;
    std::shared_ptr<regexp::CRegProgram> m_program;
};

// A CRegExp that keeps its own copy of the last subject, so sub-match texts
// stay valid after the caller's string is gone.
class ZEB_EXPORT CRegExpEx : public CRegExp {
public:
    CRegExpEx() = default;
    CRegExpEx(const char* pattern, int flags = 0) : CRegExp(pattern, flags) {}
    CRegExpEx(const CRegExpEx& other);
    CRegExpEx& operator=(const CRegExpEx& other);
    ~CRegExpEx() = default;

    bool Match(const char* subject);

private:
    std::string m_held;
};
