// KorQProject: the project manager. "KorQProject [FILE.prj]" opens a project,
// "--print FILE.prj" prints one, "--automation" serves the automation object
// on the session bus without a window; "--help" and "--version" print.
// SIGTERM and SIGINT end the program without asking anybody.
#include "KORPROJECT/app/core/startup/CommandLine.h"
#include "KORPROJECT/app/ui/app/HeadlessPlatform.h"
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/ui/dialogs/QtMessageBox.h"

int main(int argc, char** argv)
{
    // Help, version and a wrong call need no display and no bus: answered before Qt starts.
    using korproject::CCommandLineInfo;
    const CCommandLineInfo info =
        korproject::ParseCommandLine(korproject::WithoutQtOptions(std::vector<std::string>(argv + 1, argv + argc)));
    if (korproject::OnlyPrints(info)) {
        korproject::PrintInformation(info);
        return 0;
    }
    if (info.m_nShellCommand == CCommandLineInfo::Invalid) {
        korproject::PrintRefusal(info);
        return korproject::kExitUsage;
    }
    plat::IgnoreBrokenPipe();
    plat::StopSignals stopSignals;  // before any thread starts
    CKorProjectApp::Options options;
    options.makeTemplate = &CKorProjectDocTemplate::Make;
    CKorProjectApp app(argc, argv, std::move(options));
    if (info.m_nShellCommand == CCommandLineInfo::FilePrint)
        korproject::PrintMessageBoxesToStandardError();
    else
        plat::BindMessageBoxesToQt();
    app.WatchStopSignals(stopSignals);
    return app.Run();
}
