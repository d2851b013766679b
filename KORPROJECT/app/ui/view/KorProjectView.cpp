#include "KORPROJECT/app/ui/view/KorProjectView.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/print/PrintFont.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/document/ProjectPrintout.h"
#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"
#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "KORPROJECT/project/NvDevice.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "WVS/print/LinePrinter.h"

#include <QDateTime>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <vector>

CKorProjectView::CKorProjectView(CKorProjectDoc& document, QWidget* parent)
    : CXTreeView(document, parent),
      m_printFont(korproject::CreatePrintFont(korproject::ReadPrintFont())),
      m_printSetup(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_timer(new QTimer(this))
{
    m_timer->setObjectName(QString::number(kRefreshTimer));
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CKorProjectView::~CKorProjectView() = default;

CXTreeCtrl* CKorProjectView::CreateTreeCtrl()
{
    return new CKorProjectTreeCtrl;
}

void CKorProjectView::Create()
{
    CXTreeView::Create();
    m_timer->start();
}

void CKorProjectView::OnTimer()
{
    NvComponent* root = GetDocument().GetRoot();
    if (!root) return;
    for (NvDevice* device : CollectDevices(*root))
        if (QTreeWidgetItem* item = CXTreeCtrl::ItemOf(device)) item->setData(0, CXTreeCtrl::kOverlayRole, 0);
}

void CKorProjectView::OnTitleChanged()
{
    QWidget* frame = window();
    if (frame == this) return;
    frame->setWindowTitle(plat::Cp1252ToQString(GetDocument().GetTitle() + " - " +
                                                korproject::LoadString(korproject::kStrAppTitle)));
}

void CKorProjectView::OnPrepareDC(CDC& dc)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetMapMode(MM_LOMETRIC);
    if (m_printFont) dc.SelectObject(m_printFont.get());
}

void CKorProjectView::OnBeginPrinting(CDC& dc)
{
    OnPrepareDC(dc);
    const std::string now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy HH:mm")).toStdString();
    m_printer = projectdoc::BuildProjectPrintout(dc, GetDocument().GetPathName(), GetDocument().GetRoot(), now);
}

void CKorProjectView::OnEndPrinting()
{
    m_printer.reset();
}

bool CKorProjectView::PrintTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    QtPainterDC dc(&painter);
    OnBeginPrinting(dc);
    const int pages = m_printer->GetNrOfPages();
    const int first = std::max(1, printer.fromPage());
    const int last = printer.toPage() > 0 ? std::min(pages, printer.toPage()) : pages;
    for (int page = first; page <= last; ++page) {
        if (page > first) printer.newPage();
        OnPrepareDC(dc);
        m_printer->PrintPage(page);
    }
    OnEndPrinting();
    return painter.end();
}

void CKorProjectView::OnFilePrintSetup()
{
    QPageSetupDialog dialog(m_printSetup.get(), window());
    CModalHold hold;
    dialog.exec();
}

void CKorProjectView::OnFilePrint()
{
    QPrintDialog dialog(m_printSetup.get(), window());
    CModalHold hold;
    if (dialog.exec() == QDialog::Accepted) PrintTo(*m_printSetup);
}

void CKorProjectView::OnFilePrintDirect()
{
    PrintTo(*m_printSetup);
}

// The preview shows one page at a time.
void CKorProjectView::OnFilePrintPreview()
{
    QPrintPreviewDialog dialog(m_printSetup.get(), window());
    if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
        preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { PrintTo(*target); });
    CModalHold hold;
    dialog.exec();
}
