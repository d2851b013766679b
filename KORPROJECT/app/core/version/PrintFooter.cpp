/*
 * Joins the version text and the page field of the line printer into one footer line of limited
 * length.
 */
#include "KORPROJECT/app/core/version/PrintFooter.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/version/VersionRecord.h"

namespace korproject {
namespace {

constexpr size_t kMaxPrintLine = 127;  // the print-out's fixed text buffer

}  // namespace

std::string PrintFooterText()
{
    std::string text = LoadString(kStrPrintVersion) + " " + GetVersionStrings() + " \t" +
                       LoadString(kStrPrintPage) + " &P";
    // The cut takes the end, so an overlong text loses its page field first.
    if (text.size() > kMaxPrintLine) text.resize(kMaxPrintLine);
    return text;
}

}  // namespace korproject
