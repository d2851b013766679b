#pragma once

namespace measdata::testing {

// Registers the program's result-value classes, as the program does at start,
// and removes them again.
class ScopedTestResultValues {
public:
    ScopedTestResultValues();
    ~ScopedTestResultValues();
    ScopedTestResultValues(const ScopedTestResultValues&) = delete;
    ScopedTestResultValues& operator=(const ScopedTestResultValues&) = delete;
};

}  // namespace measdata::testing
