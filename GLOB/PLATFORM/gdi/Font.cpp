/*
 * Copies a caller's font record into the object, with the face name's last byte forced to zero so
 * that it stays terminated.
 */
#include "PLATFORM/gdi/Font.h"

int CFont::CreateFontIndirect(const LOGFONT* font)
{
    if (!font) return 0;
    m_font = *font;
    m_font.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return 1;
}
