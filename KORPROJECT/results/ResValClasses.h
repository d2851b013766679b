#pragma once

#include "KORPROJECT/results/KorBaseResVal.h"

#include <string>

class VkQuantity;

// One class per kind of measured value; each answers with its quantity and
// its characteristic texts (kind 0 phase or component, 1 statistics, 2 a
// further number, 3 event key, 4 direction, 5 quantity key).
#define KOR_RESULT_VALUE_CLASS(name)                     \
    class name : public KorBaseResVal {                  \
        ZEB_DECLARE_CLASS(name)                          \
    public:                                              \
        VkQuantity* MakeQuantity() override;             \
        std::string GetStrChar(int kind) override;       \
    };

KOR_RESULT_VALUE_CLASS(ResValVolt)
KOR_RESULT_VALUE_CLASS(ResValCurr)
KOR_RESULT_VALUE_CLASS(ResValFreq)
KOR_RESULT_VALUE_CLASS(ResValActivePower)
KOR_RESULT_VALUE_CLASS(ResValReActivePower)
KOR_RESULT_VALUE_CLASS(ResValApparentPower)
KOR_RESULT_VALUE_CLASS(ResValCosPhi)
KOR_RESULT_VALUE_CLASS(ResValSymU)
KOR_RESULT_VALUE_CLASS(ResValSymI)
KOR_RESULT_VALUE_CLASS(ResValFlickerST)
KOR_RESULT_VALUE_CLASS(ResValFlickerLT)
KOR_RESULT_VALUE_CLASS(ResValTHD)
KOR_RESULT_VALUE_CLASS(ResValEnergyP)
KOR_RESULT_VALUE_CLASS(ResValEnergyQ)
KOR_RESULT_VALUE_CLASS(ResValEnergyS)
KOR_RESULT_VALUE_CLASS(ResValHarmonicU)
KOR_RESULT_VALUE_CLASS(ResValHarmonicI)

#undef KOR_RESULT_VALUE_CLASS
