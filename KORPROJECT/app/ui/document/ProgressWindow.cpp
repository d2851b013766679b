#include "KORPROJECT/app/ui/document/ProgressWindow.h"

#include "Lib/ui/dialogs/ProgressIndicator.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QApplication>
#include <QProgressBar>

CProgressWindow::CProgressWindow(remote::IdleRule::Cause cause)
    : m_hold(cause), m_window(std::make_unique<CProgressIndicator>())
{
}

CProgressWindow::~CProgressWindow() = default;

void CProgressWindow::SetRange(int lower, int upper) { m_window->m_Progress->setRange(lower, upper); }

void CProgressWindow::SetStep(int step) { m_step = step; }

void CProgressWindow::SetTitle(const std::string& title) { m_window->setWindowTitle(plat::Cp1252ToQString(title)); }

void CProgressWindow::Show() { m_window->show(); }

void CProgressWindow::Hide() { m_window->hide(); }

void CProgressWindow::StepIt()
{
    QProgressBar* bar = m_window->m_Progress;
    // Past the end the bar starts again, as the system's bar does.
    const int next = bar->value() + m_step;
    bar->setValue(next > bar->maximum() ? bar->minimum() : next);
    // The caller keeps the GUI thread busy: let the bar paint.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
