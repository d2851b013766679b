/*
 * Prints a default KorDevice's parameter report into a PDF and looks for two headings in its text.
 * The device fills a LinePrinter, PrintToPdf sends the pages through a QtPainterDC to the
 * QPrinter, and the external tool pdftotext turns the finished file into text. The file must be
 * complete before that tool runs.
 */
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "WVS/print/LinePrinter.h"

#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Prints every page of the report into a PDF on A4, as the program's view does.
int PrintToPdf(LinePrinter& report, QPrinter& printer, QtPainterDC& dc)
{
    // Millimetres to tenths, the unit of MM_LOMETRIC, which the caller must have set. There y
    // grows upwards, so positions down the page are negative: 210 x 297 mm gives CRect(210, -148,
    // 1680, -2822).
    const int w = dc.GetDeviceCaps(HORZSIZE) * 10;
    const int h = dc.GetDeviceCaps(VERTSIZE) * 10;
    report.SetOutputRect(CRect(w / 10, -h / 20, w - w / 5, h / 20 - h));
    report.SetTabOffset(50);
    const int pages = report.GetNrOfPages();
    for (int n = 1; n <= pages; ++n) {
        // The printer starts on its first page, so a new one is needed from page 2 on.
        if (n > 1)
            printer.newPage();
        // A failed page gives -1, which the caller's check for more than 0 pages catches just like
        // an empty report.
        if (!report.PrintPage(n))
            return -1;
    }
    return pages;
}

TEST(DevicePrintPdf, ShowsBothHeadings)
{
    plat::testing::TempDir tmp;

    const std::string pdf = tmp.File("device.pdf");
    // Declared outside the block, whose end destroys the painter before the printer and so
    // finishes the PDF.
    int pages = 0;
    {
        KorDevice device;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&printer);
        QtPainterDC dc(&painter);
        dc.SetBkMode(TRANSPARENT);
        dc.SetMapMode(MM_LOMETRIC);
        LinePrinter report(&dc);
        device.GetPrintLinesPar(&report);
        pages = PrintToPdf(report, printer, dc);
    }
    CKorQDevConnectionmanager::CleanUp(true);  // as the device manager ends
    ASSERT_GT(pages, 0);

    const std::string text = tmp.File("device.txt");
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
    const std::string words = plat::testing::TempDir::Read(text);
    EXPECT_NE(words.find("kontinuierliche Messungen:"), std::string::npos);
    EXPECT_NE(words.find("Messungen bei St\xC3\xB6rung:"), std::string::npos) << "as UTF-8";
}

}  // namespace
