/*
 * Builds the main window and routes its commands. Each menu item and tool-bar button is a QAction
 * named by its decimal command id, and a trigger sends that id through OnCmdMsg to the view, the
 * application and then the frame. The same route answers what is enabled or checked: menus ask
 * when they open, the tool bar and the transfer pane on a timer. The window also restores and
 * stores its geometry, maps F1 to help topics and opens dropped files.
 */
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/frame/StatusPanes.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/app/RecentFileList.h"
#include "KORPROJECT/app/core/frame/HelpFilter.h"
#include "KORPROJECT/app/core/frame/WindowGeometry.h"
#include "KORPROJECT/app/ui/frame/ActionCmdUI.h"
#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace {

// The framework's command ids the menus use.
enum : uint32_t {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    // First id of a block: the recent file at index i has 57616 + i.
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_ABOUT = 57664,
    ID_HELP = 57670,
};

// The program's own commands of the main menu.
enum : uint32_t {
    kStartTransfer = 32793,
    kStopTransfer = 32794,
    kIconSize = 32810,
    kExportAscii = 32816,
    kLanguage = 32817,
    kExportNetworkAnalysis = 32819,
    kConfigureCommServer = 32838,
};

// The first local file of a drag, empty when it brings none.
QString FirstLocalFile(const QMimeData* data)
{
    // A drag without mime data is treated like one without files.
    for (const QUrl& url : data ? data->urls() : QList<QUrl>()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

// Reads the command id back from an action's object name. Separators and other actions without a
// numeric name give 0, which the update loops skip and the help takes as no item.
uint32_t IdOf(const QAction* action)
{
    bool number = false;
    const uint32_t id = action ? action->objectName().toUInt(&number) : 0;
    return number ? id : 0;
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QString::number(IDR_MAINFRAME));
    setWindowTitle(plat::Cp1252ToQString(korproject::LoadString(korproject::kStrAppTitle)));
    PreCreateWindow();
    // Builds the menus, bars and panes that the command handlers below and the public setters rely
    // on.
    OnCreate();
    OnUpdateCommandUI(kIdTransferPane, [this](CCmdUI* pane) { OnUpdateTransferPane(pane); });
    for (const korproject::DiagnosticCommand& command : korproject::DiagnosticMenu()) {
        // Handlers are registered whether or not the diagnostic menu is shown. They read
        // m_requestHandlers when the command runs, so SetRequestHandlers may be called later.
        if (korproject::IsDiagnosticCommand(command.id))
            OnCommand(command.id, [this, id = command.id] { korproject::RunDiagnosticCommand(id, m_requestHandlers); });
    }
    // close() leads through closeEvent, so the menu item is subject to the same close check as the
    // close box.
    OnCommand(kIdAppExit, [this] { close(); });
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::SetTransferStateSource(std::function<korproject::TransferState()> source)
{
    m_transferState = std::move(source);
}

void CMainFrame::SetRequestHandlers(korproject::RequestHandlerCall handlers)
{
    m_requestHandlers = std::move(handlers);
}

// The profile's geometry, corrected; Qt places the frame and sizes the
// window inside it, and closeEvent stores the same two, so a start opens the
// window as the last one closed. A first start fits the screen.
void CMainFrame::PreCreateWindow()
{
    if (!korproject::HasStoredWindowGeometry()) {
        FitFirstStart();
        // No native window exists yet as a rule, so this fit may not know the frame's margins. The
        // size is remembered so that event() can repeat the fit once they are known.
        m_fitWhenFramed = size();
        return;
    }
    const korproject::WindowGeometry geometry = korproject::ReadWindowGeometry();
    move(geometry.x, geometry.y);
    resize(geometry.width, geometry.height);
}

void CMainFrame::FitFirstStart()
{
    const QRect area = screen()->availableGeometry();
    // Without a window handle the margins count as zero.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const korproject::WindowGeometry geometry = korproject::FirstStartGeometry(
        {area.x(), area.y(), area.width(), area.height()}, {frame.left(), frame.top(), frame.right(), frame.bottom()});
    move(geometry.x, geometry.y);
    resize(geometry.width, geometry.height);
}

void CMainFrame::OnCreate()
{
    // Must come first: the tool bar looks up the actions made here, and Action would return null
    // for them.
    BuildMenus();
    m_wndToolBar = addToolBar(QString());
    m_wndToolBar->setObjectName(QString::number(kIdToolBar));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    constexpr uint32_t kSeparator = 0;
    const uint32_t buttons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, kSeparator, kStartTransfer, kStopTransfer,
                                kSeparator, ID_FILE_PRINT};
    for (uint32_t id : buttons) {
        // The button shares the menu's action, so text, icon, enabled state and trigger are the
        // same in both places.
        if (id)
            m_wndToolBar->addAction(Action(id));
        else
            m_wndToolBar->addSeparator();
    }
    m_wndStatusBar = statusBar();
    m_wndStatusBar->setObjectName(QString::number(kIdStatusBar));
    // The message pane shows prompts and status lines; the lock-key panes are
    // left out, as the key states cannot be read portably.
    const QFontMetrics metrics = m_wndStatusBar->fontMetrics();
    const auto textWidth = [&](uint32_t id, const QString& more = {}) {
        return metrics.horizontalAdvance(plat::Cp1252ToQString(korproject::LoadString(id)) + more);
    };
    // Narrowed for a long message, the transfer pane still says that a transfer runs.
    const int paneMinimum = textWidth(korproject::kStrTransferRunning, QStringLiteral("  => ..."));
    // The panes are measured from the loaded texts in the status bar's own font, so a longer
    // translation gets a wider pane.
    m_statusPanes = new CStatusPanes(textWidth(korproject::kStrTransferPane), paneMinimum, m_wndStatusBar);
    m_transferPane = m_statusPanes->TransferPane();
    m_transferPane->setObjectName(QString::number(kIdTransferPane));
    m_wndStatusBar->addWidget(m_statusPanes, 1);
    // The timer polls the command states, so a change in the document or a transfer shows after at
    // most about one interval without anyone announcing it.
    m_idleUpdate = new QTimer(this);
    m_idleUpdate->setInterval(kIdleUpdateMs);
    connect(m_idleUpdate, &QTimer::timeout, this, [this] { OnIdleUpdate(); });
    m_idleUpdate->start();
}

QMenu* CMainFrame::AddMenu(const char* title)
{
    QMenu* menu = menuBar()->addMenu(plat::Cp1252ToQString(title));
    // An open menu receives the keys itself, so F1 has to be caught there by eventFilter and not
    // in keyPressEvent.
    menu->installEventFilter(this);
    // States are refreshed just before the menu appears, which is why the timer leaves the menus
    // out.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    return menu;
}

QAction* CMainFrame::MakeAction(uint32_t id, const char* text)
{
    auto* action = new QAction(plat::Cp1252ToQString(text), this);
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    // One action is kept per id; making another with the same id replaces the entry that Action
    // finds.
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::AddAction(QMenu* menu, uint32_t id, const char* text)
{
    QAction* action = MakeAction(id, text);
    menu->addAction(action);
    return action;
}

void CMainFrame::BuildMenus()
{
    QMenu* file = AddMenu("&Datei");
    AddAction(file, ID_FILE_NEW, "&Neu")->setShortcut(QKeySequence::New);
    AddAction(file, ID_FILE_OPEN, "\xD6&ffnen...")->setShortcut(QKeySequence::Open);
    // The literal is split because a hex escape takes every hex digit that follows: "\xDFen" would
    // read the e as part of the number. The same holds before the b and f in later captions.
    AddAction(file, ID_FILE_CLOSE, "S&chlie\xDF" "en");
    AddAction(file, ID_FILE_SAVE, "&Speichern")->setShortcut(QKeySequence::Save);
    AddAction(file, ID_FILE_SAVE_AS, "Speichern &unter...");
    file->addSeparator();
    AddAction(file, kExportAscii, "ASCII-Datei e&xportieren");
    AddAction(file, kExportNetworkAnalysis, "Exportieren f\xFCr Netzanalyse mit TALMIR P&Q");
    file->addSeparator();
    AddAction(file, ID_FILE_PRINT, "&Drucken...")->setShortcut(QKeySequence::Print);
    AddAction(file, ID_FILE_PRINT_PREVIEW, "Seitenansic&ht");
    AddAction(file, ID_FILE_PRINT_SETUP, "Druckereinric&htung...");
    file->addSeparator();
    m_fileMenu = file;
    // SetRecentFiles inserts ahead of this separator, so it and m_fileMenu must be set before the
    // call below.
    m_afterRecentFiles = file->addSeparator();
    // Starts with the disabled placeholder until a list is supplied.
    SetRecentFiles({});
    AddAction(file, kIdAppExit, "&Beenden");

    QMenu* transfer = AddMenu("&Daten\xFC" "bertragung");
    AddAction(transfer, kStartTransfer, "&Starten")->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    AddAction(transfer, kStopTransfer, "&Beenden")->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // These actions were made with the file menu above; the icons show in the menu and on the tool
    // bar alike.
    Action(ID_FILE_NEW)->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    Action(ID_FILE_OPEN)->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Action(ID_FILE_SAVE)->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    AddAction(AddMenu("&Ansicht"), kIconSize, "&Iconwechsel");

    QMenu* extras = AddMenu("E&xtras");
    AddAction(extras, kLanguage, "&Sprache...");
    AddAction(extras, kConfigureCommServer, "&Kommunikations-Server konfigurieren...");

    QMenu* help = AddMenu("&?");
    AddAction(help, ID_HELP, "&Hilfe");
    AddAction(help, ID_APP_ABOUT, "Inf&o");

    AddDiagnosticMenu();
}

// Replaces the whole block of recent entries. Deleting an action also takes it out of the menu, so
// only the map and the list need clearing by hand.
void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths)
{
    for (QAction* action : m_recentFiles) {
        // The id is read from the action's name, so the map entry must go before the action is
        // deleted.
        m_actions.erase(IdOf(action));
        delete action;
    }
    m_recentFiles.clear();
    const auto add = [this](uint32_t id, const std::string& text) {
        QAction* action = MakeAction(id, text.c_str());
        m_fileMenu->insertAction(m_afterRecentFiles, action);
        m_recentFiles.push_back(action);
        return action;
    };
    if (paths.empty()) add(ID_FILE_MRU_FILE1, "Zuletzt ge\xF6" "ffnete Datei")->setEnabled(false);
    // Paths at index 0, 1 and 2 get the ids 57616, 57617 and 57618, so a handler finds the index
    // by subtracting the base.
    for (size_t index = 0; index < paths.size(); ++index)
        add(ID_FILE_MRU_FILE1 + uint32_t(index), korproject::RecentFileMenuText(index, paths[index]));
}

// Offered only while logging is on: they serve diagnosis.
void CMainFrame::AddDiagnosticMenu()
{
    // Read while the menus are built, so a changed setting shows in the next frame that is
    // created. A missing entry counts as off.
    if (plat::GetProfileInt("Settings", "Logging", 0) == 0) return;
    QMenu* tiron = AddMenu("Tiron");
    tiron->setObjectName(QString::number(kIdDiagnosticMenu));
    for (const korproject::DiagnosticCommand& command : korproject::DiagnosticMenu())
        AddAction(tiron, command.id, command.caption);
}

QAction* CMainFrame::Action(uint32_t id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

// The first target that handles the message ends the search, so a view can take a command over
// from the application, and both from the frame. Targets not yet set are skipped.
bool CMainFrame::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    if (m_view && m_view->OnCmdMsg(id, code, extra, info)) return true;
    if (m_app && m_app->OnCmdMsg(id, code, extra, info)) return true;
    return CCmdTarget::OnCmdMsg(id, code, extra, info);
}

void CMainFrame::ExecuteCommand(uint32_t id)
{
    // A command that pumps events (a save, a dialog) is an operation in progress.
    CModalHold hold;
    // The result is ignored: a command nobody handles does nothing.
    OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

void CMainFrame::UpdateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (const uint32_t id = IdOf(action)) {
            CActionCmdUI item(id, action);
            // The state is asked for along the command route, starting at this frame, and written
            // into the action through the wrapper.
            UpdateCmdUI(*this, item);
        }
    }
}

void CMainFrame::OnIdleUpdate()
{
    for (QAction* action : m_wndToolBar->actions()) {
        if (const uint32_t id = IdOf(action)) {
            CActionCmdUI item(id, action);
            UpdateCmdUI(*this, item);
        }
    }
    // The pane takes the same route as the buttons and normally ends in OnUpdateTransferPane,
    // registered by the constructor.
    CPaneCmdUI pane(kIdTransferPane, m_transferPane);
    UpdateCmdUI(*this, pane);
}

void CMainFrame::OnUpdateTransferPane(CCmdUI* pane)
{
    pane->Enable(true);
    // Before a source is set the text is made from a default TransferState.
    pane->SetText(korproject::TransferPaneText(m_transferState ? m_transferState() : korproject::TransferState{}));
}

void CMainFrame::OnCommandHelp(uint32_t trackingId)
{
    // An id without a help topic gives no context, and then no help opens.
    if (const std::optional<uint32_t> context = korproject::CommandHelpContext(trackingId, IDR_MAINFRAME))
        plat::ShowHelp(plat::GetAppHelpFile(), *context);
}

void CMainFrame::ShowStatusLine(const QString& line) { m_statusPanes->SetMessage(line); }

QLabel* CMainFrame::MessagePane() const { return m_statusPanes->MessagePane(); }

bool CMainFrame::event(QEvent* event)
{
    // Prompts go to the message pane, which keeps the status line for after them.
    if (event->type() == QEvent::StatusTip) {
        m_statusPanes->ShowPrompt(static_cast<QStatusTipEvent*>(event)->tip());
        // The base class must not see the event: it would show the tip as a temporary status bar
        // message, which hides the panes.
        return true;
    }
    const bool handled = QMainWindow::event(event);
    // The window system reports the frame it added with the move or resize
    // that framing the window causes.
    if (m_fitWhenFramed && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && windowHandle() &&
        !windowHandle()->frameMargins().isNull()) {
        // The fit is repeated only if the window still has the size of the first one and is
        // neither maximised nor minimised; a size changed in between is kept.
        if (size() == *m_fitWhenFramed && windowState() == Qt::WindowNoState)
            FitFirstStart();
        // Cleared in either case, so later moves and resizes by the user never trigger a refit.
        m_fitWhenFramed.reset();
    }
    return handled;
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // 0 stands for no tracked item, as opposed to the item id passed from an open menu.
        OnCommandHelp(0);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// F1 on an open menu asks for the help of the item under the cursor.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            // With no item highlighted IdOf gets null and gives 0, the same request as F1 in the
            // window itself.
            OnCommandHelp(IdOf(menu->activeAction()));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A minimised window keeps the last normal geometry in the profile.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The check comes first: a refused close keeps the window open and leaves the stored geometry
    // untouched.
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    if (!isMinimized()) korproject::WriteWindowGeometry({x(), y(), width(), height()});
    QMainWindow::closeEvent(event);
}

void CMainFrame::DragAcceptFiles(std::function<void(const std::string& path)> open)
{
    m_openDropped = std::move(open);
    // An empty function switches dropping off again.
    setAcceptDrops(bool(m_openDropped));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here gets no drop event, so the cursor already shows that other
    // content is refused.
    if (m_openDropped && !FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Only the first local file of a drop is opened, since the program holds a single document.
    const QString path = FirstLocalFile(event->mimeData());
    if (!m_openDropped || path.isEmpty()) return;
    event->acceptProposedAction();
    activateWindow();
    m_openDropped(plat::QStringToCp1252(path));
}
