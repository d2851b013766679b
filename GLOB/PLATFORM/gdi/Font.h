#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/gdi/GdiObject.h"

#include <cstdint>

constexpr int LF_FACESIZE = 32;  // face name up to 31 characters and its terminator

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

// A font description. Height in logical units: negative is the character
// height, positive the cell height, 0 the device's default size. It is only
// held in memory, never stored, so its layout is our own.
struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

// A font made from a LOGFONT; drawing surfaces read the record back.
class ZEB_EXPORT CFont : public CGdiObject {
public:
    CFont() = default;
    // Copies the record, cutting the face name at 31 characters; always succeeds.
    int CreateFontIndirect(const LOGFONT* font);
    bool IsCreated() const { return m_created; }
    const LOGFONT& GetLogFont() const { return m_font; }

private:
    LOGFONT m_font;
    bool m_created = false;
};
