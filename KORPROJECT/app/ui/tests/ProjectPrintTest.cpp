/*
 * Prints a project to PDF, turns the PDF back into text with the pdftotext tool and checks what
 * stands on the pages and in which order. The preview is checked separately, from a timer that
 * looks into the modal dialog while it is open. The project is built through the view fixture's
 * helpers.
 */
#include "ProjectViewFixture.h"

#include "KORPROJECT/app/core/version/VersionRecord.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "VASKO32/device/VkDeviceMgr.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace viewtest {
namespace {

class ProjectPrintTest : public ProjectViewTest {
protected:
    // The print-out as PDF, read back as text (UTF-8), pages apart by form feeds.
    // from 0: every page.
    std::string PrintedText(int from = 0, int to = 0)
    {
        // Both file names are fixed, so a second call replaces the first one's files. The text is
        // returned as a string and stays valid.
        const std::string pdf = tmp.File("print.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (from > 0) printer.setFromTo(from, to);
        // EXPECT is used here because an ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(view->PrintTo(printer));
        const std::string text = tmp.File("print.txt");
        EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
        return plat::testing::TempDir::Read(text);
    }
    // pdftotext ends each page with a form feed, the last one included, so their number is the
    // number of pages.
    static int Pages(const std::string& text) { return int(std::count(text.begin(), text.end(), '\f')); }
};

TEST_F(ProjectPrintTest, EachDeviceWithItsParametersUnderHeaderAndFooter)
{
    NvNode& node = AddNode(Master(), "Netz");
    AddDevice(node, "Einspeisung");
    AddDevice(Master(), "Abgang");
    // Saved before printing, because the project's path is expected in the print-out.
    ASSERT_EQ(document->SaveAs(tmp.File("Anlage.prj")), 0u);

    const std::string text = PrintedText();
    EXPECT_NE(text.find(tmp.File("Anlage.prj")), std::string::npos) << text;
    EXPECT_NE(text.find("Version " + korproject::GetVersionStrings()), std::string::npos) << text;
    EXPECT_NE(text.find("Seite 1"), std::string::npos) << text;
    const size_t first = text.find("Einspeisung:");
    const size_t second = text.find("Abgang:");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << "in the order the tree collects them";
    // The device library's own lines follow each name.
    EXPECT_NE(text.find("kontinuierliche Messungen:", first), std::string::npos) << text;
    EXPECT_NE(text.find("kontinuierliche Messungen:", second), std::string::npos) << text;
    const int pages = Pages(text);
    ASSERT_GE(pages, 2) << "two devices' parameters fill more than a page";
    EXPECT_NE(text.find("Seite " + std::to_string(pages)), std::string::npos);

    // Printing a range keeps the numbering of the whole print-out. With three pages,
    // PrintedText(3, 3) gives a single page that still reads "Seite 3".
    const std::string last = PrintedText(pages, pages);
    EXPECT_EQ(Pages(last), 1) << "the printer's page range";
    EXPECT_NE(last.find("Seite " + std::to_string(pages)), std::string::npos);
}

// A device that the library does not know keeps its name line.
TEST_F(ProjectPrintTest, AnUnknownDevicePrintsItsNameAlone)
{
    AddDevice(Master(), "Verloren");
    AddDevice(Master(), "Bekannt");
    auto& lost = static_cast<NvDevice&>(*Master().GetFirstChild());
    // Removes the device from the library while its node stays in the tree, so the node now holds
    // a handle the library cannot resolve.
    DeviceMgr::Instance()->GetDeviceMgr(0)->DestroyDevice(lost.GetDeviceHandle());
    const std::string text = PrintedText();
    const size_t lostAt = text.find("Verloren:");
    const size_t knownAt = text.find("Bekannt:");
    ASSERT_NE(lostAt, std::string::npos) << text;
    ASSERT_NE(knownAt, std::string::npos) << text;
    // Searching from either name finds the same parameter line. Had the lost device printed
    // parameters, the first search would have stopped earlier, before the known device's name.
    EXPECT_EQ(text.find("kontinuierliche Messungen:", lostAt), text.find("kontinuierliche Messungen:", knownAt));
}

TEST_F(ProjectPrintTest, ThePreviewShowsOnePageAtATime)
{
    AddDevice(Master(), "Einspeisung");
    int pages = 0;
    QPrintPreviewWidget::ViewMode mode = QPrintPreviewWidget::AllPagesView;
    // Run() does not return until the dialog is closed, so the inspection is queued beforehand and
    // runs in the dialog's own event loop. If no dialog opens, mode keeps its start value and the
    // check below fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
            preview->updatePreview();
            mode = preview->viewMode();
            pages = preview->pageCount();
        }
        // Closing the dialog ends its loop and lets Run() return.
        dialog->reject();
    });
    ASSERT_TRUE(Run(CKorProjectView::ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(mode, QPrintPreviewWidget::SinglePageView);
    EXPECT_GE(pages, 1);
}

}  // namespace
}  // namespace viewtest
