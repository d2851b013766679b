/*
 * Prints a report of 150 lines through LinePrinter into a PDF and checks what a reader of that
 * file would find. PrintReport writes the file, the external tool pdftotext turns it into words
 * with their boxes, and ReadWords parses these into pages. The test then looks for header and
 * footer words by text and place. Without pdftotext no pages are read, and the test fails at the
 * page count.
 */
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "WVS/print/LinePrinter.h"

#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// Coordinates grow to the right and downwards from the top left corner of the page, so a footer
// has a larger yMin than a header.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

struct PdfPage {
    double height;
    std::vector<Word> words;
};

// The words of every page with their boxes, as pdftotext -bbox reports them.
std::vector<PdfPage> ReadWords(const plat::testing::TempDir& tmp, const std::string& pdf)
{
    const std::string html = tmp.File("words.html");
    // The quotes keep paths with spaces together in the shell.
    const std::string command = "pdftotext -bbox '" + pdf + "' '" + html + "'";
    if (std::system(command.c_str()) != 0) return {};
    const std::string text = plat::testing::TempDir::Read(html);
    static const std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfPage> pages;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it) {
        const auto from = (*it)[0].second;
        auto next = std::next(it);
        // A page's words lie between its own tag and the next page tag, or the end of the text for
        // the last page. The iterators point into text, which must stay unchanged during the loop.
        const auto to = next == std::sregex_iterator() ? text.cend() : (*next)[0].first;
        PdfPage p{std::stod((*it)[2]), {}};
        for (auto w = std::sregex_iterator(from, to, word); w != std::sregex_iterator(); ++w)
            p.words.push_back({std::stod((*w)[1]), std::stod((*w)[2]), std::stod((*w)[3]), std::stod((*w)[4]),
                               (*w)[5]});
        pages.push_back(std::move(p));
    }
    return pages;
}

// The first word of that text; with a word given, the first right of it on its
// line, which an upside-down or mirrored text would not give.
const Word* Find(const PdfPage& page, const std::string& text, const Word* after = nullptr)
{
    // Words count as being on one line when their tops differ by less than 1 unit. The result
    // points into page.words and is valid as long as the page is.
    for (const Word& w : page.words)
        if (w.text == text && (!after || (std::abs(w.yMin - after->yMin) < 1.0 && w.xMin > after->xMax)))
            return &w;
    return nullptr;
}

// Lays the report out as the project view's print job does: 0.1 mm units,
// margins of 10 % and 5 %, tab offset 50, header and footer 10 mm apart.
int PrintReport(const std::string& pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    QtPainterDC dc(&painter);
    dc.SetBkMode(TRANSPARENT);
    dc.SetMapMode(MM_LOMETRIC);

    LinePrinter report(&dc);
    // The device gives millimetres; times 10 they are the 0.1 mm units of the mapping mode. A
    // width of 2100 gives mx = 210, a height of 2970 gives my = 148.
    const int w = dc.GetDeviceCaps(HORZSIZE) * 10;
    const int h = dc.GetDeviceCaps(VERTSIZE) * 10;
    const int mx = w * 10 / 100;
    const int my = h * 5 / 100;
    // In MM_LOMETRIC y grows upwards from the top of the page, so places on the page have negative
    // y. With the sizes above the rectangle is (210, -148, 1680, -2822).
    report.SetOutputRect(CRect(mx, -my, w - 2 * mx, my - h));
    report.SetTabOffset(50);
    BorderLine header("Projekt.prj\t\t12.12.26 09:00");
    header.SetVOffset(100);
    BorderLine footer("Version 1 \tSeite &P");
    footer.SetVOffset(100);
    report.SetHeader(header);
    report.SetFooter(footer);
    // Enough lines to need more than one page, which the test relies on.
    for (int i = 1; i <= 150; ++i) {
        const std::string text = "Zeile " + std::to_string(i) + "\tWert";
        report.AddLine(Line(text.c_str(), 0));
    }

    const int pages = report.GetNrOfPages();
    for (int n = 1; n <= pages; ++n) {
        // The painter starts on the first page by itself; a call for n = 1 would leave an empty
        // page in front.
        if (n > 1) printer.newPage();
        // The -1 makes the test stop at its check for more than one page.
        if (!report.PrintPage(n)) return -1;
    }
    // Completes the PDF, which has to be done before pdftotext reads it.
    painter.end();
    return pages;
}

}  // namespace

TEST(PrintPdf, PagesCarryHeaderAndNumberedFooter)
{
    plat::testing::TempDir tmp;
    const std::string pdf = tmp.File("report.pdf");
    const int pages = PrintReport(pdf);
    ASSERT_GT(pages, 1);

    const std::vector<PdfPage> read = ReadWords(tmp, pdf);
    ASSERT_EQ(static_cast<int>(read.size()), pages);
    for (int n = 1; n <= pages; ++n) {
        const PdfPage& page = read[n - 1];
        const Word* seite = Find(page, "Seite");
        // Looked for to the right of "Seite", because the bare number also occurs among the report
        // lines, as in "Zeile 1".
        const Word* number = seite ? Find(page, std::to_string(n), seite) : nullptr;
        ASSERT_TRUE(seite && number) << "page " << n;
        // On a page 842 units high the footer has to start below 715.7, and the header has to end
        // above 126.3.
        EXPECT_GT(seite->yMin, page.height * 0.85) << "page " << n;  // at the foot

        const Word* project = Find(page, "Projekt.prj");
        const Word* time = project ? Find(page, "09:00", project) : nullptr;
        ASSERT_TRUE(project && time) << "page " << n;
        EXPECT_LT(project->yMax, page.height * 0.15) << "page " << n;  // at the top
        EXPECT_LT(project->yMin, seite->yMin);
    }
    EXPECT_TRUE(Find(read.front(), "1"));
    // Comes from the last line added, so the report was printed to its end.
    EXPECT_TRUE(Find(read.back(), "150"));
}
