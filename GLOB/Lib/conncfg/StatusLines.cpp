/*
 * Sends status texts to one process-wide sink, read and replaced under a mutex, and result codes
 * to a box or the log.
 */
#include "Lib/conncfg/StatusLines.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/sync/Thread.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <mutex>
#include <utility>

namespace korqdev {
namespace {

std::mutex g_sinkLock;
StatusLineSink g_sink;

}  // namespace

StatusLineSink SetStatusLineSink(StatusLineSink sink)
{
    std::lock_guard guard(g_sinkLock);
    return std::exchange(g_sink, std::move(sink));
}

void AppendStatusLine(const std::string& line)
{
    StatusLineSink sink;
    {
        std::lock_guard guard(g_sinkLock);
        // Called on a copy outside the lock, since std::mutex is not recursive and a sink that
        // appends or rebinds would otherwise deadlock. A replaced sink may therefore still be
        // running after SetStatusLineSink has returned.
        sink = g_sink;
    }
    if (sink)
        sink(line);
}

std::string ErrorText(uint32_t code) { return zebutil::GetErrText(code, zebutil::LanguageID(0)); }

void ShowErrorBox(uint32_t code)
{
    const std::string text = ErrorText(code);
    if (plat::IsGuiThread())
        AfxMessageBox(text, MB_OK);
    else
        zebutil::LogErr("%s", text.c_str());
}

}  // namespace korqdev
