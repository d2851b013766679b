#pragma once

namespace measdata::testing {

// Registers result-value classes with the program's texts for the ids the
// tests use (400, 401, 410, 420 and 1400, 1401), and removes them again.
class ScopedTestResultValues {
public:
    ScopedTestResultValues();
    ~ScopedTestResultValues();
    ScopedTestResultValues(const ScopedTestResultValues&) = delete;
    ScopedTestResultValues& operator=(const ScopedTestResultValues&) = delete;
};

}  // namespace measdata::testing
