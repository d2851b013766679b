/*
 * Answers the requests of the project model, the document and the exports with Qt file dialogs,
 * the program's own dialogs and progress windows. Each modal run is wrapped in a CModalHold, whose
 * cause tells the remote side what keeps the program busy. Cancelled choices come back as false or
 * an empty optional and leave the caller's data as it was. Long saves and waits use the second
 * group of methods, which pump events in small portions so that the window keeps painting while
 * the work goes on.
 */
#include "KORPROJECT/app/ui/document/QtProjectUi.h"

#include "KORPROJECT/app/ui/dialogs/CSendTimeDlg.h"
#include "KORPROJECT/app/ui/dialogs/DlgCycleTime.h"
#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"
#include "KORPROJECT/app/ui/dialogs/DlgStartEnd.h"
#include "KORPROJECT/app/ui/document/FileFilter.h"
#include "KORPROJECT/app/ui/document/ProgressWindow.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/thread/GuiThreadPost.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "WVS/log/Log.h"

#include <QApplication>
#include <QFileDialog>

#include <thread>

const char* const CQtProjectUi::kProjectFilter = "Projektdateien (*.prj)|*.prj||";

namespace {

// How often a save that shows no progress serves the window and the remote reads.
constexpr uint32_t kServePaceMs = 25;

// Qt returns an empty path for a cancelled file dialog; that becomes nullopt here, so callers need
// not test for an empty string.
std::optional<std::string> Chosen(const QString& path)
{
    if (path.isEmpty()) return std::nullopt;
    return plat::QStringToCp1252(path);
}

}  // namespace

CQtProjectUi::CQtProjectUi(std::function<void(const std::string&)> recent) : m_recent(std::move(recent)) {}

CQtProjectUi::~CQtProjectUi() = default;

// The path is input and output: it sets where the dialog starts, and is overwritten only when a
// file was chosen.
bool CQtProjectUi::ChooseParameterFile(bool open, std::string& path, const std::string& filter)
{
    CModalHold hold;
    const QString current = plat::Cp1252ToQString(path);
    const QString chosen =
        open ? QFileDialog::getOpenFileName(plat::GetMainWindow(), QString(), current, QtFileFilter(filter))
             : QFileDialog::getSaveFileName(plat::GetMainWindow(), QString(), current, QtFileFilter(filter));
    const std::optional<std::string> result = Chosen(chosen);
    if (result) path = *result;
    return result.has_value();
}

bool CQtProjectUi::EditDataTransferInfo(KorDevice& device, DataTransferInfo& info)
{
    CConnectionCfg* connection = device.GetConnectionCfg();
    // A device without a connection configuration is shown as connection type 0.
    DlgCycleTime dialog(connection ? int(connection->GetConnectionType()) : 0);
    dialog.m_startTime = info.Start;
    dialog.SetIntervalMinutes(unsigned(info.Interval));
    dialog.m_ringBufferMB = double(info.SizeRingBuffer);
    CModalHold hold;
    // A cancel returns before the first write, so info changes as a whole or not at all.
    if (dialog.DoModal() != IDOK) return false;
    info.Start = dialog.m_startTime;
    info.Interval = int32_t(dialog.GetIntervalMinutes());
    info.SizeRingBuffer = uint32_t(dialog.m_ringBufferMB);
    return true;
}

ProjectUi::ClockChoice CQtProjectUi::AskClockTime()
{
    CSendTimeDlg dialog(plat::GetMainWindow());
    CModalHold hold;
    ClockChoice choice;
    // The inputs are copied whichever button ended the dialog. The caller must look at the button
    // before it uses them.
    choice.button = uint32_t(dialog.DoModal());
    choice.send = dialog.m_bSend != 0;
    choice.year = dialog.m_strYear;
    choice.month = dialog.m_strMonth;
    choice.day = dialog.m_strDay;
    choice.hour = dialog.m_strHour;
    choice.minute = dialog.m_strMinute;
    return choice;
}

void CQtProjectUi::ShowMeasuredValues(VkDeviceMgr& manager, VkDeviceList& devices, bool transferRunning,
                                      const std::string& layoutPath)
{
    GrfxDlg dialog(&manager, &devices, transferRunning, plat::GetMainWindow(), layoutPath);
    // The window only shows values: a remote stop of the transfer may run from its loop.
    CModalHold hold(remote::IdleRule::Cause::Display);
    dialog.exec();
}

void CQtProjectUi::BeginProgress(const std::string& caption, int range)
{
    // Only a save shows this progress.
    m_progress = std::make_unique<CProgressWindow>(remote::IdleRule::Cause::Save);
    // One step stands for one unit of the range. The bar starts over when stepped past its end, so
    // range should be the number of StepProgress calls to come.
    m_progress->SetRange(0, range);
    m_progress->SetStep(1);
    m_progress->SetTitle(caption);
    m_progress->Show();
}

void CQtProjectUi::StepProgress()
{
    // Steps without a BeginProgress before them are ignored, as is an extra EndProgress.
    if (m_progress) m_progress->StepIt();
}

void CQtProjectUi::EndProgress()
{
    if (m_progress) m_progress->Hide();
    // Destroying the window also ends the hold it carries, so the program counts as busy until
    // this call.
    m_progress.reset();
}

void CQtProjectUi::Serve()
{
    // Whoever runs the save, nothing may change the tree under it meanwhile.
    CModalHold hold(remote::IdleRule::Cause::Save);
    // Clicks and keys are not dropped but stay queued until a normal event loop runs, so the user
    // cannot start a second command in the middle of a save.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CQtProjectUi::KeepResponsive()
{
    // Paced: a pump per device would cost a large save more than a read gains.
    if (m_sinceResponsive.isValid() && m_sinceResponsive.elapsed() < kServePaceMs) return;
    // The first call serves at once, since the timer is not yet valid. The clock starts before
    // Serve, so time spent serving counts towards the 25 ms.
    m_sinceResponsive.start();
    Serve();
}

// Runs the call on a second thread while this one wakes every 25 ms to serve events, and returns
// only when the call has ended. The call must be fit to run off the GUI thread and must not throw,
// since an exception that leaves a std::thread ends the program.
void CQtProjectUi::WaitResponsive(const std::function<void()>& call)
{
    CEvent ended(false, true);
    // Capturing by reference is sound because the thread is joined before call and ended go out of
    // scope.
    std::thread beside([&] {
        call();
        ended.SetEvent();
    });
    while (ended.Wait(kServePaceMs) == WAIT_TIMEOUT) Serve();
    // What the call did is seen from here on.
    beside.join();
}

void CQtProjectUi::WaitOnExchange(const std::function<void()>& wait)
{
    // Unlike WaitResponsive this runs the wait on the calling thread and pumps nothing itself; it
    // only marks the time as an exchange.
    CModalHold hold(remote::IdleRule::Cause::Exchange);
    wait();
}

void CQtProjectUi::ShowStatusLine(const std::string& line)
{
    // The line is dropped when there is no main window or it is of another class.
    if (auto* frame = dynamic_cast<CMainFrame*>(plat::GetMainWindow()))
        frame->ShowStatusLine(plat::Cp1252ToQString(line));
}

void CQtProjectUi::Post(std::function<void()> call)
{
    // Bound once the application runs; before that there is no window to tell.
    if (!plat::PostToGuiThread(std::move(call))) zebutil::LogErr("CQtProjectUi::Post: no user-interface thread");
}

std::optional<int> CQtProjectUi::ChooseStorageMode()
{
    DlgDataTransfer dialog(plat::GetMainWindow());
    CModalHold hold;
    // nullopt means cancelled, which keeps it apart from every value m_saveMode can have.
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.m_saveMode;
}

std::optional<std::string> CQtProjectUi::ChooseSavePath(const std::string& path)
{
    CModalHold hold;
    return Chosen(QFileDialog::getSaveFileName(plat::GetMainWindow(), QString(), plat::Cp1252ToQString(path),
                                               QtFileFilter(kProjectFilter)));
}

void CQtProjectUi::AddToRecentFiles(const std::string& path)
{
    if (m_recent) m_recent(path);
}

std::optional<std::string> CQtProjectUi::ChooseFile(const std::string& filter, const std::string& folder)
{
    CModalHold hold;
    return Chosen(QFileDialog::getOpenFileName(plat::GetMainWindow(), QString(), plat::Cp1252ToQString(folder),
                                               QtFileFilter(filter)));
}

// The two times are only the proposal shown at the start. Nothing in this method holds the answer
// to them, so a caller must be ready for a period outside the data.
std::optional<MeasDataUi::Period> CQtProjectUi::ChoosePeriod(const VkTime& first, const VkTime& last, uint32_t)
{
    DlgStartEnd dialog(plat::GetMainWindow());
    dialog.m_start = first;
    dialog.m_end = last;
    CModalHold hold;
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return Period{VkTime(dialog.m_start), VkTime(dialog.m_end)};
}

std::unique_ptr<MeasDataProgress> CQtProjectUi::CreateProgress()
{
    // The caller owns the window, and its hold lasts as long. It has the default cause Dialog,
    // where BeginProgress names Save.
    return std::make_unique<CProgressWindow>();
}
