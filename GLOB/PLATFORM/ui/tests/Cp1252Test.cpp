#include "PLATFORM/ui/text/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = plat::Cp1252ToQString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(plat::QStringToCp1252(text), all);

    // No two bytes share a character, and none became a replacement.
    for (int a = 0; a < 256; ++a) {
        EXPECT_NE(text[a], QChar(0xFFFD)) << a;
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(text[a], text[b]) << a << " " << b;
    }
}

TEST(Cp1252, KnownMappings)
{
    struct Case {
        unsigned char byte;
        char16_t character;
    };
    const Case cases[] = {
        {0x41, u'A'},    {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F},  {0x90, 0x0090}, {0x93, 0x201C}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0},  {0xE4, u'\u00E4'}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(plat::Cp1252ToQString(byte), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(plat::QStringToCp1252(QString(QChar(c.character))), byte) << int(c.byte);
    }
    EXPECT_EQ(plat::Cp1252ToQString("Ger\xE4t"), QString::fromUtf8("Ger\u00E4t"));
}

TEST(Cp1252, UnrepresentableCharactersBecomeQuestionMarks)
{
    // C1 controls that Windows-1252 uses for printable characters, a Greek
    // letter, and one character outside 16 bits (a surrogate pair).
    const QString text = QString::fromUtf8("a\u0080b\u0098c\u03A9d\U0001F600e");
    EXPECT_EQ(plat::QStringToCp1252(text), "a?b?c?d?e");
}
