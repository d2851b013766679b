/*
 * Ties the registration of the result-value sequences to an object's lifetime: constructing it
 * registers them, leaving its scope calls UnregisterAll.
 */
#include "KORPROJECT/measdata/tests/TestResultValues.h"

#include "KORPROJECT/results/RegisterResultValues.h"
#include "VASKO32/result/VkResultValue.h"

namespace measdata::testing {

ScopedTestResultValues::ScopedTestResultValues() { RegisterResultValueSequences(); }

ScopedTestResultValues::~ScopedTestResultValues() { VkResultValue::UnregisterAll(); }

}  // namespace measdata::testing
