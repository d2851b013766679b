/*
 * Converts text between Windows-1252 bytes and QString one character at a time through the shared
 * mapping functions.
 */
#include "PLATFORM/ui/text/Cp1252.h"

#include "PLATFORM/text/Cp1252Utf8.h"

#include <optional>

namespace plat {

QString Cp1252ToQString(std::string_view bytes)
{
    // Each byte gives exactly one 16-bit unit, so the length is known and the loop fills every
    // position.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<uint8_t>(b))));
    return text;
}

std::string QStringToCp1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond 16 bits is one character, so one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // For a skipped pair c is still the high surrogate, which has no Windows-1252 byte and so
        // becomes '?'.
        const std::optional<uint8_t> byte = UnicodeToCp1252(c.unicode());
        bytes.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return bytes;
}

}  // namespace plat
