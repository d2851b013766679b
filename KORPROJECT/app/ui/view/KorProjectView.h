#pragma once

#include "KORPROJECT/app/ui/view/XTreeView.h"
#include "PLATFORM/gdi/Font.h"

#include <memory>
#include <string>

class CDC;
class CKorProjectDoc;
class LinePrinter;
class QPrinter;
class QTimer;

// The project window's one view: the project tree, its device items
// refreshed each second, and the project's print-out.
class CKorProjectView : public CXTreeView {
public:
    enum : uint32_t {
        ID_FILE_PRINT_SETUP = 57606,
        ID_FILE_PRINT = 57607,
        ID_FILE_PRINT_DIRECT = 57608,
        ID_FILE_PRINT_PREVIEW = 57609,
    };
    static constexpr int kRefreshTimer = 101;
    static constexpr int kRefreshMs = 1000;

    CKorProjectView(CKorProjectDoc& document, QWidget* parent = nullptr);
    ~CKorProjectView() override;

    void Create() override;
    // Prints the printer's page range (all pages without one); false when
    // the printer cannot be painted on.
    bool PrintTo(QPrinter& printer);
    // The device refresh: no device item shows an overlay image.
    void OnTimer();
    // The frame shows "<document> - <program>".
    void OnTitleChanged() override;

protected:
    CXTreeCtrl* CreateTreeCtrl() override;

private:
    void OnFilePrintSetup();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnPrepareDC(CDC& dc);
    void OnBeginPrinting(CDC& dc);
    void OnEndPrinting();

    std::unique_ptr<LinePrinter> m_printer;  // one print job's
    std::unique_ptr<CFont> m_printFont;
    // The printer and page the user set up; every print job uses them.
    std::unique_ptr<QPrinter> m_printSetup;
    QTimer* m_timer;  // a child of the view
};
