/*
 * Gives the export commands their message boxes, the key that assigns records to files, and the
 * closing of the input files.
 */
#include "KORPROJECT/measdata/ExportCommon.h"

#include "KORPROJECT/measdata/MeasDataStrings.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/text/Cp1252Utf8.h"

#include <system_error>

namespace measdata {

void ShowCannotOpen(const CFileException& error)
{
    AfxMessageBox(FormatString(kStrCannotOpenFile, plat::Utf8ToCp1252(error.m_strFileName)),
                  MB_ICONEXCLAMATION | MB_OK);
}

void ShowWriteFailed(const CFileException& error)
{
    // Without a positive system error code there is no system text to show, so the general message
    // is used.
    if (error.m_lOsError <= 0)
        return ShowCannotOpen(error);
    AfxMessageBox(plat::Utf8ToCp1252(error.m_strFileName) + ":\n" + std::system_category().message(error.m_lOsError),
                  MB_ICONEXCLAMATION | MB_OK);
}

void ShowNoValues(const MeasDataFilePair& pair)
{
    AfxMessageBox(FormatString(kStrNoValues, plat::Utf8ToCp1252(pair.GetFileName())), MB_ICONEXCLAMATION | MB_OK);
}

void ShowExportDone() { AfxMessageBox(LoadString(kStrExportDone), MB_ICONINFORMATION | MB_OK); }

// Index 2 of type 420 keeps key 420, index 3 gets 421, so this type can feed two files.
uint16_t ExportKey(uint16_t type, uint8_t index) { return type == 420 && index > 2 ? 421 : type; }

PairCloser::~PairCloser()
{
    // An exception leaving a destructor would end the program, so the close failure stops here.
    try {
        m_pair.CloseFiles();
    } catch (const CFileException&) {
    }
}

}  // namespace measdata
