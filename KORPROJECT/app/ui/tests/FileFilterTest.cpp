/*
 * Checks that QtFileFilter turns label|pattern pairs into Qt's ";;"-separated filter text.
 */
#include "KORPROJECT/app/ui/document/FileFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilterTest, PairsBecomeQtFilters)
{
    // A label already showing its pattern does not get it twice; one with no pattern gives no
    // filter.
    const struct {
        const char* filter;
        // UTF-8, as toStdString returns it: the label byte E4 becomes C3 A4.
        const char* qt;
    } cases[] = {
        {"Parameter|*.par||", "Parameter (*.par)"},
        {"Parameter (*.par)|*.par|Alle Dateien (*.*)|*.*||", "Parameter (*.par);;Alle Dateien (*.*)"},
        {"Messdaten|*.dat;*.idx||", "Messdaten (*.dat *.idx)"},
        {"Ger\xE4te|*.kor", "Ger\xC3\xA4te (*.kor)"},
        {"", ""},
        {"Ohne Muster||", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QtFileFilter(c.filter).toStdString(), c.qt) << c.filter;
}

}  // namespace
