// korq-demo: the demo project of the run command.
//   korq-demo prepare FOLDER   saves FOLDER/Demo.prj when it is missing and
//                              writes its device's parameter text
//   korq-demo map TERMINAL     lets COM1 be that terminal
// The key store is the one ZEB_REGISTRY_DIR names. Exit status: 0 done,
// 1 failed, 2 usage.
#include "KORPROJECT/tools/korq-demo/DemoProject.h"

#include "KORPROJECT/project/DeviceMgr.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/system/InfoSwitches.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The device manager the program registers as index 0, for the time of a run.
class DeviceLibrary {
public:
    DeviceLibrary()
    {
        int index = 0;
        DeviceMgr::Instance()->AddDeviceMgr(new KorQDevCollection, index);
    }
    ~DeviceLibrary()
    {
        DeviceMgr::Destroy();
        CKorQDevConnectionmanager::CleanUp(true);
    }
    DeviceLibrary(const DeviceLibrary&) = delete;
    DeviceLibrary& operator=(const DeviceLibrary&) = delete;
};

constexpr const char* kUsage = "usage: korq-demo prepare FOLDER | map TERMINAL | --help | --version\n";
constexpr const char* kCommands =
    "  prepare FOLDER   saves FOLDER/Demo.prj when it is missing and writes its device's parameter text\n"
    "  map TERMINAL     lets COM1 be that terminal (in the key store ZEB_REGISTRY_DIR names)\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (plat::IsInfoSwitch(argv[1]) || std::strcmp(argv[1], "-h") == 0)) {
        plat::AnswerInfoSwitch(std::strcmp(argv[1], "-h") == 0 ? "--help" : argv[1], "korq-demo",
                               std::string(kUsage) + kCommands);
        return 0;
    }
    const bool known = argc >= 2 && (std::strcmp(argv[1], "prepare") == 0 || std::strcmp(argv[1], "map") == 0);
    if (argc != 3 || !known) {
        if (argc < 2)
            std::fputs("korq-demo: no command given\n", stderr);
        else if (!known)
            std::fprintf(stderr, "korq-demo: unknown %s \"%s\"\n", argv[1][0] == '-' ? "option" : "command", argv[1]);
        else
            std::fprintf(stderr, "korq-demo: \"%s\" takes one argument\n", argv[1]);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    std::string error;
    bool done;
    if (std::strcmp(argv[1], "map") == 0) {
        done = korqdemo::MapCom1(argv[2], error);
    } else {
        DeviceLibrary library;
        done = korqdemo::Prepare(argv[2], error);
    }
    if (!done) std::fprintf(stderr, "korq-demo: %s\n", error.c_str());
    return done ? 0 : kExitFailed;
}
