/*
 * Tells the framework which class stands for which result ids. A table lists runs of indices for
 * each measurement type, and the one function here registers a sequence for every row. Several
 * types can share a class, as 500 to 502 do, so an object has to tell them apart by its id.
 */
#include "KORPROJECT/results/RegisterResultValues.h"

#include "KORPROJECT/results/ResValClasses.h"
#include "VASKO32/result/VkResultValue.h"
#include "VASKO32/result/VkResultValueType.h"

#include <cstdint>

namespace {

// Both ends belong to the run: {442, 0, 0} is a single id. Type 420 is split by index, 0 to 2 for
// one class and 3 to 5 for another. Indices must stay below 256, because KorBaseResVal::Idx keeps
// only the low 8 bits.
struct Run {
    uint16_t type;
    uint16_t first;
    uint16_t last;
    const CRuntimeClass* cls;
};

// Cyclic runs first, then the event runs (type + 1000).
const Run kRuns[] = {
    {400, 0, 8, &ResValVolt::runtimeClass},
    {401, 0, 8, &ResValCurr::runtimeClass},
    {402, 0, 2, &ResValFreq::runtimeClass},
    {403, 0, 11, &ResValActivePower::runtimeClass},
    {404, 0, 11, &ResValReActivePower::runtimeClass},
    {405, 0, 11, &ResValApparentPower::runtimeClass},
    {406, 0, 11, &ResValCosPhi::runtimeClass},
    {410, 0, 2, &ResValSymU::runtimeClass},
    {411, 0, 2, &ResValSymI::runtimeClass},
    {420, 0, 2, &ResValFlickerST::runtimeClass},
    {420, 3, 5, &ResValFlickerLT::runtimeClass},
    {430, 0, 8, &ResValTHD::runtimeClass},
    {440, 0, 1, &ResValEnergyP::runtimeClass},
    {441, 0, 1, &ResValEnergyQ::runtimeClass},
    {442, 0, 0, &ResValEnergyS::runtimeClass},
    {500, 1, 120, &ResValHarmonicU::runtimeClass},
    {501, 1, 120, &ResValHarmonicU::runtimeClass},
    {502, 1, 120, &ResValHarmonicU::runtimeClass},
    {510, 1, 120, &ResValHarmonicI::runtimeClass},
    {511, 1, 120, &ResValHarmonicI::runtimeClass},
    {512, 1, 120, &ResValHarmonicI::runtimeClass},
    {1400, 0, 2, &ResValVolt::runtimeClass},
    {1401, 0, 2, &ResValCurr::runtimeClass},
    {1402, 0, 0, &ResValFreq::runtimeClass},
    {1403, 0, 3, &ResValActivePower::runtimeClass},
    {1404, 0, 3, &ResValReActivePower::runtimeClass},
    {1405, 0, 3, &ResValApparentPower::runtimeClass},
    {1406, 0, 3, &ResValCosPhi::runtimeClass},
    {1410, 0, 0, &ResValSymU::runtimeClass},
    {1411, 0, 0, &ResValSymI::runtimeClass},
    {1430, 0, 2, &ResValTHD::runtimeClass},
    {1500, 1, 40, &ResValHarmonicU::runtimeClass},
    {1501, 1, 40, &ResValHarmonicU::runtimeClass},
    {1502, 1, 40, &ResValHarmonicU::runtimeClass},
    {1510, 1, 40, &ResValHarmonicI::runtimeClass},
    {1511, 1, 40, &ResValHarmonicI::runtimeClass},
    {1512, 1, 40, &ResValHarmonicI::runtimeClass},
};

// Type 400 with index 8 gives 0x01900008, the layout that KorBaseResVal::GetType and Idx take
// apart again.
uint32_t Id(uint16_t type, uint16_t index) { return (uint32_t(type) << 16) | index; }

}  // namespace

// Every call makes new sequence objects for all rows.
void RegisterResultValueSequences()
{
    for (const Run& run : kRuns)
        VkResultValue::RegisterSequence(
            new VkResultValueTypeSequence(Id(run.type, run.first), Id(run.type, run.last), run.cls));
}
