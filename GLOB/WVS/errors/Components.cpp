/*
 * Translates component ids and language numbers to their texts, and language keys and indexes back
 * to a LanguageID, by lookup in constant tables. Unknown component ids give null; unknown
 * languages give a default.
 */
#include "WVS/errors/Components.h"

#include <cstring>

namespace zebutil {
namespace {

struct Predefined {
    const char* name;
    const char* file;
};

// The position is the component id, so an entry inserted in the middle would shift the name and
// file of those after it.
constexpr Predefined kPredefined[kPredefinedComponents] = {
    {"Generic", "ErrGeneric.Txt"},
    {"CommGeneric", "ErrCommGeneric.Txt"},
    {"CommProfiBus", "ErrCommProfiBus.Txt"},
    {"CommSerial", "ErrCommSerial.Txt"},
    {"KorvenQ", "ErrKorvenQ.Txt"},
    {"OLEGeneric", "ErrOLEGeneric.Txt"},
    {"TalmirPQ", "ErrTalmirPQ.Txt"},
    {"KorvenQProject", "ErrKorvenQProject.Txt"},
    {"KorvenQIndicator", "ErrKorvenQIndicator.Txt"},
    {"CommTQ61", "ErrCommTQ61.Txt"},
    {"Status", "ErrStatus.Txt"},
    {"CommTCP", "ErrCommTCP.Txt"},
    {"CommTAPI", "ErrCommTAPI.Txt"},
    {"KorvenR", "ErrKorvenR.Txt"},
    {"Redirector", "ErrRedirector.Txt"},
    {"Comm16BitCoupling", "ErrComm16Bit.Txt"},
    {"CommZad44Serial", "ErrCommZad44Serial.Txt"},
    {"Quendor", "ErrQuendor.Txt"},
    {"Doran", "ErrDoran.Txt"},
    {"VdEWDevice", "ErrVdEWDevice.Txt"},
};

// Indexed by language value minus one, so the order must follow LanguageID from LangGR to LangHU.
constexpr const char* kLanguageKeys[] = {"GR", "UK", "FR", "ES", "IT", "NL", "SF", "HU"};

}  // namespace

const char* PredefinedComponentName(int32_t id)
{
    return id >= 0 && id < kPredefinedComponents ? kPredefined[id].name : nullptr;
}

const char* CompIDToFN(unsigned short id)
{
    return id < kPredefinedComponents ? kPredefined[id].file : nullptr;
}

const char* LanguageKey(int32_t language)
{
    return language >= LangGR && language <= LangHU ? kLanguageKeys[language - 1] : "UK";
}

LanguageID LanguageOfKey(const char* key)
{
    // A null key ends the loop before its first pass. The comparison is case-sensitive, so uk
    // gives LangDefault.
    for (int32_t i = LangGR; key && i <= LangHU; ++i)
        if (std::strcmp(key, kLanguageKeys[i - 1]) == 0)
            return static_cast<LanguageID>(i);
    return LangDefault;
}

LanguageID LanguageOfIndex(int32_t index)
{
    // The index has an order of its own: 1 is LangFR here, while the second language key is UK.
    // Index 5 has no case and gives LangDefault.
    switch (index) {
    case 0: return LangGR;
    case 1: return LangFR;
    case 2: return LangUK;
    case 3: return LangNL;
    case 4: return LangIT;
    case 6: return LangES;
    case 7: return LangSF;
    case 8: return LangHU;
    default: return LangDefault;
    }
}

}  // namespace zebutil
