// KorQProject: the project manager. "KorQProject [FILE.prj]" opens a project,
// "--print FILE.prj" prints one, "--automation" serves the automation object
// on the session bus without a window. SIGTERM and SIGINT close the window.
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/ui/dialogs/QtMessageBox.h"

int main(int argc, char** argv)
{
    plat::IgnoreBrokenPipe();
    plat::StopSignals stopSignals;  // before any thread starts
    CKorProjectApp::Options options;
    options.makeTemplate = &CKorProjectDocTemplate::Make;
    CKorProjectApp app(argc, argv, std::move(options));
    plat::BindMessageBoxesToQt();
    app.WatchStopSignals(stopSignals);
    return app.Run();
}
