/*
 * Offers the test routines as a table of names and functions, and gives them the helper that
 * traces their failures. Callers receive the table itself, not a copy.
 */
#include "COMM/selftest/CommTestMenu.h"

#include "COMM/selftest/CommTestRoutines.h"
#include "WVS/errors/ErrText.h"

#include <iterator>

using namespace commselftest;

namespace {

MenuInfTp g_menu[] = {
    {"Simple Test", SimpleTest},
    {"RedirTests", RedirTests},
    {"DPC2Test", DPC2Test},
    {"DPTest", DPTest},
    {"COMAsyncTest", COMAsyncTest},
    {"TCPAsyncTest", TCPAsyncTest},
    {"QuvelTest", QuvelTest},
    {"SetSizeTest", SetSizeTest},
    {"RedirMarshalling Test", RedirMarshallingTest},
};

}  // namespace

void GetMenuInf_Comm(WORD& count, MenuInfTp*& menu)
{
    // Taken from the array, so a new entry is counted without further change.
    count = WORD(std::size(g_menu));
    menu = g_menu;
}

bool commselftest::Failed(DWORD code)
{
    if (code != 0)
        zebutil::TrcEC(code);
    return code != 0;
}
