/*
 * Ties one project document to the application, its main frame and its view. The constructor makes
 * the dialogs and the document; Bind must follow before there is a view, a recent file list or a
 * guarded message box. New and open requests pass the same gates: no running transfer, then the
 * question about unsaved changes, then the document itself. The destructor takes the global hooks
 * back in an order that lets the document still use its dialogs.
 */
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"

#include "KORPROJECT/app/core/frame/TransferPane.h"
#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/app/ui/document/QtProjectUi.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "KORPROJECT/app/ui/view/XTreeCtrl.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QThread>

#include <memory>
#include <optional>

std::unique_ptr<ProjectTemplate> CKorProjectDocTemplate::Make()
{
    return std::make_unique<CKorProjectDocTemplate>();
}

// The document keeps to the dialogs it is given, so m_ui must stay declared, and thus built, ahead
// of m_document. The callback tests m_app when it is called, because the pointer is null until
// Bind.
CKorProjectDocTemplate::CKorProjectDocTemplate()
    : m_ui(std::make_unique<CQtProjectUi>([this](const std::string& path) {
          if (m_app) m_app->AddToRecentFileList(path);
      })),
      m_document(std::make_unique<CKorProjectDoc>(*m_ui))
{
    SetProjectUi(m_ui.get());
}

CKorProjectDocTemplate::~CKorProjectDocTemplate()
{
    // Without Bind no handler was replaced, so there is none to put back.
    if (m_app) plat::SetMessageBoxHandler(m_boxesBefore);
    CModalHold::Bind(nullptr);
    // The tree's devices go with the document, before the dialogs they use.
    m_document.reset();
    // The dialogs object itself is freed after this body, as a member, when nothing is registered
    // to reach it any more.
    SetProjectUi(nullptr);
}

void CKorProjectDocTemplate::Bind(CKorProjectApp& app)
{
    m_app = &app;
    // The holds taken around dialogs and commands act on this application's hand-over state from
    // here on.
    CModalHold::Bind(&app.HandOver().Idle());
    // A message box on the GUI thread is a modal run too: a question must
    // not see the tree change under it.
    // The handler may run on a worker thread: it keeps its own copy of the one before.
    auto before = std::make_shared<plat::MessageBoxHandler>();
    *before = plat::SetMessageBoxHandler([before](const std::string& text, const std::string& caption, uint32_t type) {
        std::optional<CModalHold> hold;
        // Worker threads skip the hold and go straight to the earlier handler. The optional keeps
        // the hold alive until the box has been answered.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) hold.emplace();
        return *before ? (*before)(text, caption, type) : plat::DefaultMessageBoxAnswer(type);
    });
    // The shared copy serves the lambda, this one the destructor.
    m_boxesBefore = *before;
    CMainFrame* frame = app.Frame();
    // Without a frame the view stays null, and PrintFile then reports a failed print.
    if (!frame) return;
    m_view = new CKorProjectView(*m_document);
    // The frame owns the view from here on; m_view only points to it.
    frame->setCentralWidget(m_view);
    m_view->Create();
    m_view->GetTreeCtrl()->SetCommandRoute(frame);
    frame->SetViewTarget(m_view);
    // The frame asks for this state at each idle update, so it must stay cheap. Without a master
    // both flags are false and only the folder text is filled.
    frame->SetTransferStateSource([this] {
        korproject::TransferState state;
        const NvMaster* master = m_document->GetMaster();
        state.running = master && master->IsTransferRunning();
        state.savingData = master && master->IsDataSaving();
        state.dataFolder = m_document->GetDataFolderText();
        return state;
    });
}

// The tree of a running transfer stays: its devices deliver into it.
bool CKorProjectDocTemplate::RefusedWhileRunning() const
{
    if (!m_document->IsTransferRunning()) return false;
    AfxMessageBox(projectdoc::LoadString(projectdoc::kStrTransferAlreadyRunning), MB_ICONEXCLAMATION);
    return true;
}

bool CKorProjectDocTemplate::OpenNewDocument()
{
    // The order matters: each test stops the chain, so the question about saving does not come up
    // during a transfer, and the old document is replaced only after that question was settled.
    return !RefusedWhileRunning() && m_document->SaveModifiedUnlessInUse() && m_document->OnNewDocument();
}

bool CKorProjectDocTemplate::OpenDocumentFile(const std::string& path)
{
    if (RefusedWhileRunning() || !m_document->SaveModifiedUnlessInUse() || !m_document->OnOpenDocument(path))
        return false;
    // Reached only after a successful open, so a file that failed to load does not enter the list.
    if (m_app) m_app->AddToRecentFileList(path);
    return true;
}

bool CKorProjectDocTemplate::PrintFile(const std::string& path)
{
    if (!m_document->OnOpenDocument(path)) return false;
    QPrinter printer(QPrinter::HighResolution);
    // A missing view and a failed print end in the same message; a failed open has already
    // returned without one from here.
    if (m_view && m_view->PrintTo(printer)) return true;
    AfxMessageBox(projectdoc::LoadString(projectdoc::kStrPrintFailed), MB_ICONEXCLAMATION);
    return false;
}

bool CKorProjectDocTemplate::CanCloseFrame(bool clientsHold)
{
    return m_document->CanCloseFrame(clientsHold);
}

DocumentService& CKorProjectDocTemplate::Documents()
{
    return *m_document;
}
