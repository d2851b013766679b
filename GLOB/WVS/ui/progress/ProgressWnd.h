#pragma once

#include "PLATFORM/Export.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// A small top-most window with a message, a progress bar and a cancel button
// for long operations on the GUI thread. Every update pumps the waiting
// events, so the interface stays alive; the caller polls IsCanceled. Its
// position is kept in the application profile, section "Settings".
class ZEB_EXPORT CProgressWnd : public QObject {
public:
    // Control ids, also the controls' object names.
    static constexpr int kCancelButtonId = 10;
    static constexpr int kTextId = 11;
    static constexpr int kProgressBarId = 12;

    CProgressWnd();
    // Creates the window at once. A cancel text id of 0 hides and disables
    // the cancel button, whatever showCancel says.
    CProgressWnd(QWidget* parent, const char* title, int smooth, int restorePosition, int showCancel,
                 uint32_t cancelTextId);
    ~CProgressWnd() override;
    CProgressWnd(const CProgressWnd&) = delete;
    CProgressWnd& operator=(const CProgressWnd&) = delete;

    // Owned by parent, or by the application's main window when parent is null.
    // 1, or 0 when the window exists already or no application runs.
    int Create(QWidget* parent, const char* title, int smooth);
    // Creates the window if needed and disables the main window meanwhile.
    int GoModal(const char* title = "Progress", int smooth = 0);
    // Saves the position, enables the main window again when modal, destroys the window.
    virtual void DestroyWindow();

    void SetRange(int lower, int upper, int step = 1);
    int SetPos(int position);  // returns the bar's previous position (low 16 bits)
    int OffsetPos(int offset);
    int StepIt();
    int SetStep(int step);  // returns the previous step
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Clear();
    void Show();
    void Hide();
    int IsCanceled() const { return m_canceled; }

    // The window, for callers that place or inspect it; null before Create.
    QWidget* GetWindow() const { return m_window.data(); }

protected:
    void PeekAndPump(int cancelOnEscape = 1);
    void OnCancel();
    void GetPreviousSettings();
    void SaveCurrentSettings();
    void SetWindowSize(int lines, int width);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreOnOwner();

    int m_canceled = 0;
    int m_cancelShown = 1;
    int m_modal = 0;
    int m_restorePosition = 1;
    int m_position = 0;
    int m_percent = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    int m_lines = 4;
    int m_barPosition = 0;
    int m_smooth = 0;
    std::string m_title = "Progress";
    std::string m_cancelText = " Cancel ";

    QPointer<QWidget> m_window;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_button = nullptr;
    bool m_escapeCancels = false;  // while pumping
};
