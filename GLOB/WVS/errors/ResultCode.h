#pragma once

#include <cstdint>

// A result code is unsigned 32-bit: the component in the high word, the
// number of the error within the component in the low word. 0 is success.
namespace zebutil {

enum ComponentID : int32_t {
    CompGeneric = 0,
    CompCommGeneric = 1,
    CompCommProfiBus = 2,
    CompCommSerial = 3,
    CompKorvenQ = 4,
    CompOLEGeneric = 5,
    CompTalmirPQ = 6,
    CompKorvenQProject = 7,
    CompKorvenQIndicator = 8,
    CompCommTQ61 = 9,
    CompStatus = 10,
    CompCommTCP = 11,
    CompCommTAPI = 12,
    CompKorvenR = 13,
    CompRedirector = 14,
    CompComm16BitCoupling = 15,
    CompCommZad44Serial = 16,
    CompQuendor = 17,
    CompDoran = 18,
    CompVdEWDevice = 19,
};

constexpr int32_t kPredefinedComponents = 20;
constexpr int32_t kLastComponentID = 4095;

// 0 is the default language; the others name the keys of the text files.
enum LanguageID : int32_t {
    LangDefault = 0,
    LangGR = 1,
    LangUK = 2,
    LangFR = 3,
    LangES = 4,
    LangIT = 5,
    LangNL = 6,
    LangSF = 7,
    LangHU = 8,
};

constexpr uint32_t MakeResultCode(int32_t component, uint16_t number)
{
    return (static_cast<uint32_t>(component) << 16) | number;
}
constexpr int32_t ResultComponent(uint32_t code) { return static_cast<int32_t>(code >> 16); }
constexpr uint16_t ResultNumber(uint32_t code) { return static_cast<uint16_t>(code & 0xFFFF); }

// Plain codes of component 0 that every library uses.
constexpr uint32_t kErrInvalidArgument = 2;
constexpr uint32_t kErrWrongState = 3;      // wrong state or not initialised
constexpr uint32_t kErrOutOfMemory = 257;
constexpr uint32_t kErrUnknownProtocol = 259;

// The empty status word.
constexpr uint32_t kStatusNone = 0xA0000;

}  // namespace zebutil
