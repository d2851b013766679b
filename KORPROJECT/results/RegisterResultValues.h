#pragma once

// Registers the result-value classes for every id the recorders deliver with
// the framework's registry. The program calls it once before the application
// starts and empties the registry (VkResultValue::UnregisterAll) at exit.
void RegisterResultValueSequences();
