// KorQProject: the project manager. "KorQProject [FILE.prj]" opens a project,
// "--print FILE.prj" prints one, "--automation" serves the automation object
// on the session bus without a window; "--help" and "--version" print.
// SIGTERM and SIGINT close the window.
#include "KORPROJECT/app/core/startup/CommandLine.h"
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/ui/dialogs/QtMessageBox.h"

int main(int argc, char** argv)
{
    // Help and version need no display: answered before Qt starts.
    const auto info = korproject::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (korproject::OnlyPrints(info)) {
        korproject::PrintInformation(info);
        return 0;
    }
    plat::IgnoreBrokenPipe();
    plat::StopSignals stopSignals;  // before any thread starts
    CKorProjectApp::Options options;
    options.makeTemplate = &CKorProjectDocTemplate::Make;
    CKorProjectApp app(argc, argv, std::move(options));
    plat::BindMessageBoxesToQt();
    app.WatchStopSignals(stopSignals);
    return app.Run();
}
