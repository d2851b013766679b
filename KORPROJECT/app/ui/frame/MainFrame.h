#pragma once

#include "PLATFORM/command/CmdTarget.h"
#include "KORPROJECT/app/core/frame/DiagnosticCommands.h"
#include "KORPROJECT/app/core/frame/TransferPane.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CStatusPanes;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

// The program's one top-level window: menus, tool bar and status bar, its
// geometry kept in the profile, the transfer pane and the diagnostic commands.
// Every command is an action named by its id and goes the command route: the
// active view (which offers it to the selected component, the tree and the
// document first), the application, then the frame's own map.
class CMainFrame : public QMainWindow, public CCmdTarget {
public:
    enum : uint32_t {
        IDR_MAINFRAME = 128,
        kIdDiagnosticMenu = 174,
        kIdTransferPane = 59144,
        kIdToolBar = 59392,
        kIdStatusBar = 59393,
        kIdAppExit = 57665,
    };
    // The update pass of the tool bar and the pane.
    static constexpr int kIdleUpdateMs = 250;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetViewTarget(CCmdTarget* view) { m_view = view; }
    void SetAppTarget(CCmdTarget* app) { m_app = app; }
    void SetTransferStateSource(std::function<korproject::TransferState()> source);
    void SetRequestHandlers(korproject::RequestHandlerCall handlers);
    // Asked before the window closes; false keeps it open (it has said why).
    void SetCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }
    // Files dropped on the window go here, the first one only (one project at a time).
    void DragAcceptFiles(std::function<void(const std::string& path)> open);
    // The File menu's recent projects, newest first (commands 57616 ...); an
    // empty list shows the disabled placeholder.
    void SetRecentFiles(const std::vector<std::string>& paths);

    bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info) override;
    // A command from a menu, the tool bar or a key.
    void ExecuteCommand(uint32_t id);
    // The update pass of a menu's items, and of the tool bar and the pane.
    void UpdateMenu(QMenu* menu);
    void OnIdleUpdate();
    // F1: help for the menu item tracked (0: none), or for the frame.
    void OnCommandHelp(uint32_t trackingId);

    QAction* Action(uint32_t id) const;
    QLabel* TransferPane() const { return m_transferPane; }
    // The status line of the message pane; menu prompts cover it while shown.
    void ShowStatusLine(const QString& line);
    QLabel* MessagePane() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreCreateWindow();
    void FitFirstStart();
    void OnCreate();
    void BuildMenus();
    void AddDiagnosticMenu();
    QMenu* AddMenu(const char* title);
    QAction* AddAction(QMenu* menu, uint32_t id, const char* text);
    QAction* MakeAction(uint32_t id, const char* text);
    void OnUpdateTransferPane(CCmdUI* pane);

    std::map<uint32_t, QAction*> m_actions;  // owned by the frame as QObject children
    QMenu* m_fileMenu = nullptr;
    QAction* m_afterRecentFiles = nullptr;  // the separator below the recent projects
    std::vector<QAction*> m_recentFiles;
    QToolBar* m_wndToolBar = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    CStatusPanes* m_statusPanes = nullptr;
    QLabel* m_transferPane = nullptr;  // inside m_statusPanes
    QTimer* m_idleUpdate = nullptr;
    CCmdTarget* m_view = nullptr;
    CCmdTarget* m_app = nullptr;
    std::function<korproject::TransferState()> m_transferState;
    korproject::RequestHandlerCall m_requestHandlers;
    std::function<bool()> m_closeCheck;
    std::function<void(const std::string& path)> m_openDropped;
    // A first start's window is fitted again once the window system has put
    // its frame around it (only then is the frame's size known), unless it
    // was sized otherwise meanwhile: the size it was given.
    std::optional<QSize> m_fitWhenFramed;
};
