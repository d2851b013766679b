/*
 * Lays out the project report for a line printer: page area first, then header and footer, then
 * the lines of each device. Lengths are in tenths of a millimetre with y growing upwards, so
 * positions down the page are negative. The finished printer goes to the caller, and it was given
 * the address of the device context.
 */
#include "KORPROJECT/app/document/ProjectPrintout.h"

#include "KORPROJECT/app/core/version/PrintFooter.h"
#include "KORPROJECT/project/NvDevice.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/gdi/DC.h"
#include "WVS/print/LinePrinter.h"

#include <vector>

namespace projectdoc {
namespace {

constexpr size_t kMaxPrintLine = 127;  // the print-out's fixed text buffer
constexpr int kBorderOffset = 100;
constexpr int kTabOffset = 50;
const std::string kCut = "...";

}  // namespace

std::string PrintHeaderText(const std::string& path, const std::string& time)
{
    const std::string rest = "\t\t" + time;
    // For a time of 16 characters the rest takes 18, so paths of up to 109 characters stay whole.
    if (path.size() + rest.size() <= kMaxPrintLine) return path + rest;
    // With that rest, room is 127 - 18 - 3 = 106, and a path of 150 characters keeps its last 106.
    // The comparison guards the unsigned subtraction, which would wrap round to a huge value for a
    // rest longer than 124.
    const size_t room = kMaxPrintLine > rest.size() + kCut.size() ? kMaxPrintLine - rest.size() - kCut.size() : 0;
    std::string text = kCut + path.substr(path.size() - std::min(room, path.size())) + rest;
    // This cut matters only when the rest and the dots alone exceed the limit.
    if (text.size() > kMaxPrintLine) text.resize(kMaxPrintLine);
    return text;
}

std::unique_ptr<LinePrinter> BuildProjectPrintout(CDC& dc, const std::string& path, NvComponent* root,
                                                  const std::string& now)
{
    auto printer = std::make_unique<LinePrinter>(&dc);
    // The device gives millimetres: 210 by 297 becomes 2100 by 2970, with margins of 210 and 148.
    // The top then lies at -148 and the bottom at -2822.
    const int width = dc.GetDeviceCaps(HORZSIZE) * 10;
    const int height = dc.GetDeviceCaps(VERTSIZE) * 10;
    const int marginX = width * 10 / 100;
    const int marginY = height * 5 / 100;
    printer->SetOutputRect(CRect(marginX, -marginY, width - 2 * marginX, marginY - height));
    printer->SetTabOffset(kTabOffset);

    BorderLine header(PrintHeaderText(path, now).c_str());
    header.SetVOffset(kBorderOffset);
    printer->SetHeader(header);
    BorderLine footer(korproject::PrintFooterText().c_str());
    footer.SetVOffset(kBorderOffset);
    printer->SetFooter(footer);

    const Line blank(" ", 0);
    printer->AddLine(blank);
    // Without a root the list is empty, and the report has its header, its footer and one blank
    // line.
    for (NvDevice* device : root ? CollectDevices(*root) : std::vector<NvDevice*>()) {
        printer->AddLine(Line((device->GetName() + ":").c_str(), 0));
        // A device the library does not know has no parameters to print.
        if (KorDevice* known = device->GetDevice()) known->GetPrintLinesPar(printer.get());
        printer->AddLine(blank);
        printer->AddLine(blank);
    }
    return printer;
}

}  // namespace projectdoc
