// The recorders' result-value types are known before the application object
// starts, and the framework's registry is empty again at exit.
#include "KORPROJECT/results/RegisterResultValues.h"
#include "VASKO32/result/VkResultValue.h"

namespace {

struct ResultValueRegistrar {
    ResultValueRegistrar() { RegisterResultValueSequences(); }
    ~ResultValueRegistrar() { VkResultValue::UnregisterAll(); }
};

const ResultValueRegistrar g_registrar;

}  // namespace
