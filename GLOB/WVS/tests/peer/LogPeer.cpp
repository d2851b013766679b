// A process for the control-block tests: it loads the utility library (and so
// joins the block named by $ZEB_UTIL_SHM) and follows commands read from
// stdin, one a line, answering "ok" on stdout:
//   log CLASS TEXT              LogMsgLn(CLASS, TEXT)
//   flood FILE THREADS LINES    THREADS threads append LINES lines each to FILE
//   text CODE                   answers the English text of the code instead
//   lock                        takes the block's mutex and dies holding it
//   exit-logging THREADS        ends normally while THREADS threads keep logging
//   exit                        ends normally
#include "PLATFORM/system/InfoSwitches.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/log/LogControlBlock.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void Flood(const std::string& file, int threads, int lines)
{
    zebutil::EnableLogOutput(file.c_str());
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, lines] {
            for (int i = 0; i < lines; ++i)
                zebutil::LogMsgLn("P%d T%d L%d .........................................", getpid(), t, i);
        });
    for (std::thread& w : workers)
        w.join();
}

// The threads never stop: the process ends while they are inside log calls.
[[noreturn]] void ExitWhileLogging(int threads)
{
    std::atomic<int> running{0};
    for (int t = 0; t < threads; ++t)
        std::thread([&running] {
            ++running;
            for (;;)
                zebutil::LogMsgLn("late");
        }).detach();
    while (running < threads)
        std::this_thread::yield();
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && plat::IsInfoSwitch(argv[1])) {
        plat::AnswerInfoSwitch(argv[1], "zeb_log_peer", "usage: zeb_log_peer   follows the commands on standard input\n");
        return 0;
    }
    std::cout << "ready " << getpid() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "log") {
            uint32_t classes = 0;
            std::string text;
            in >> classes >> text;
            zebutil::LogMsgLn(classes, "%s", text.c_str());
        } else if (verb == "flood") {
            std::string file;
            int threads = 0, lines = 0;
            in >> file >> threads >> lines;
            Flood(file, threads, lines);
        } else if (verb == "text") {
            uint32_t code = 0;
            in >> code;
            std::cout << zebutil::GetErrText(code, zebutil::LangUK) << std::endl;
            continue;
        } else if (verb == "lock") {
            zebutil::LogControlBlock block(zebutil::LogControlBlock::DefaultName());
            block.Lock();
            _exit(3);
        } else if (verb == "exit-logging") {
            int threads = 0;
            in >> threads;
            ExitWhileLogging(threads);
        } else if (verb == "exit") {
            return 0;
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}
