#pragma once

#include "WVS/regexp/RegProgram.h"

#include <memory>

namespace regexp {

// Compiles a pattern into a program; flags 1 matches letters without regard to
// case. A pattern that does not compile gives a program with compiledOK false
// and the error text set.
std::shared_ptr<CRegProgram> Compile(const char* pattern, int flags);

// Flag 1: each ASCII letter outside a bracket expression, also one behind a
// backslash, becomes the bracket expression of both its cases.
std::string FoldCase(const char* pattern);

// Parser shared by both passes; the passes differ in how nodes are written.
class CRegCompilerBase : protected CRegProgramAccessor, protected CRegErrorHandler {
public:
    virtual ~CRegCompilerBase() = default;
    // Parses the whole pattern; returns the flags of the top-level expression.
    int Run();

protected:
    CRegCompilerBase(const char* pattern, const std::vector<uint8_t>& code)
        : CRegProgramAccessor(code), m_pattern(pattern)
    {
    }

    // Emits a node and returns its index (-1 in the counting pass).
    virtual int EmitNode(uint8_t op) = 0;
    virtual void EmitByte(uint8_t byte) = 0;
    // Inserts a node in front of an operand already emitted.
    virtual void InsertNode(uint8_t op, int operand) = 0;
    // Sets the next-pointer of the last node in the chain from node.
    virtual void SetTail(int node, int target) = 0;
    // The same for the operand chain of a branch node.
    virtual void SetOperandTail(int node, int target) = 0;

private:
    int Expression(bool group, int& flags);
    int Branch(int& flags);
    int Piece(int& flags);
    int Atom(int& flags);
    int Bracket();
    int Literal(int& flags);

    const char* m_pattern;
    int m_groups = 1;
};

// First pass: counts the size of the node code.
class CRegValidator : public CRegCompilerBase {
public:
    explicit CRegValidator(const char* pattern) : CRegCompilerBase(pattern, s_none) {}
    long Size() const { return m_size; }

protected:
    int EmitNode(uint8_t) override;
    void EmitByte(uint8_t) override { ++m_size; }
    void InsertNode(uint8_t, int) override { m_size += 3; }
    void SetTail(int, int) override {}
    void SetOperandTail(int, int) override {}

private:
    static const std::vector<uint8_t> s_none;
    long m_size = 0;
};

// Second pass: writes the nodes into code of the counted size.
class CRegCompiler : public CRegCompilerBase {
public:
    CRegCompiler(const char* pattern, std::vector<uint8_t>& code) : CRegCompilerBase(pattern, code), m_out(code) {}
    // Fills in the first byte, start anchor and required literal.
    void SetHints(CRegProgram& program) const;
    // Fills in the table of each bracket-set node.
    void SetTables(CRegProgram& program) const;

protected:
    int EmitNode(uint8_t op) override;
    void EmitByte(uint8_t byte) override;
    void InsertNode(uint8_t op, int operand) override;
    void SetTail(int node, int target) override;
    void SetOperandTail(int node, int target) override;

private:
    std::vector<uint8_t>& m_out;
    int m_pos = 0;
};

}  // namespace regexp
