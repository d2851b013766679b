// Appends 20,000 lines to a shown status window, as a day-long transfer log
// does, and prints what the first and the last 10,000 cost. The window keeps
// 10,000 lines, so the last half also drops the oldest ones; it must cost no
// more than 1.5 times the first. Exit code 1 when it does.
#include "PLATFORM/testing/BenchArgs.h"
#include "VASKO32/ui/status/StatusDialogWindow.h"
#include "VASKO32/ui/status/StatusWnd.h"

#include <QApplication>

#include <ctime>
#include <cstdio>
#include <string>

namespace {

const char* const kUsage =
    "usage: bench_status_window\n"
    "  Appends 20000 lines to a shown status window and compares the CPU time of the last\n"
    "  10000 with the first 10000; exit code 1 when the ratio exceeds 1.5. No options.\n";

constexpr int kLines = 20000;
constexpr int kHalf = kLines / 2;
constexpr int kLinesPerEventRound = 50;  // the GUI thread gets back to its loop now and then
constexpr double kBound = 1.5;

double AppendSeconds(StatusWnd& status, int first, int count)
{
    const std::clock_t start = std::clock();  // CPU time: other builders on the machine do not count
    for (int i = first; i < first + count; ++i) {
        status.Append("Ger\xE4t 3: Block " + std::to_string(i) + " von " + std::to_string(kLines) +
                      " \xFC" "bertragen, 4096 Bytes");
        if (i % kLinesPerEventRound == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::testing::TakeNoOptions(argc, argv, kUsage);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StatusWnd* status = StatusWnd::Instance();
    status->Create(nullptr);
    status->ShowWindow(1);

    const double first = AppendSeconds(*status, 0, kHalf);
    const double last = AppendSeconds(*status, kHalf, kHalf);
    const double ratio = last / first;
    std::printf("status window, %d lines appended (at most %d kept)\n", kLines,
                StatusDialogWindow::kMaxLines);
    std::printf("  first %5d lines  %8.3f s CPU  (%6.1f us a line)\n", kHalf, first, 1e6 * first / kHalf);
    std::printf("  last  %5d lines  %8.3f s CPU  (%6.1f us a line)\n", kHalf, last, 1e6 * last / kHalf);
    std::printf("  last / first (bound %.1f: %s), ratio %.2f\n", kBound, ratio <= kBound ? "within" : "EXCEEDED",
                ratio);
    delete status;
    return ratio <= kBound ? 0 : 1;
}
