// Shows and sets which device each serial port "COMn" of the programs opens.
#include "COMM/ports/SerialPortMap.h"
#include "PLATFORM/profile/ProfileFolder.h"
#include "PLATFORM/system/InfoSwitches.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char kUsage[] =
    "usage: zeb-serialports list                the ports COM1 to COM4 with the devices they open,\n"
    "                                           and the serial adapters present\n"
    "       zeb-serialports map COMn DEVICE     let COMn open DEVICE, an absolute path such as\n"
    "                                           /dev/serial/by-id/usb-FTDI_..., /dev/ttyUSB0\n"
    "       zeb-serialports unmap COMn          let COMn open /dev/ttyS<n-1> again\n"
    "       zeb-serialports --help | --version\n"
    "The map lies in the key store: $ZEB_REGISTRY_DIR, else ~/.config/zeb.\n";

// The ports the connection page offers.
constexpr unsigned kListedPorts = 4;

// Exit code 2 means the command line was wrong, and the usage follows; Failed returns 1 and prints
// only its reason.
int BadArgument(const std::string& argument)
{
    std::fprintf(stderr, "zeb-serialports: bad argument \"%s\"\n%s", argument.c_str(), kUsage);
    return 2;
}

int Failed(const std::string& why)
{
    std::fprintf(stderr, "zeb-serialports: %s\n", why.c_str());
    return 1;
}

bool Present(const std::string& device)
{
    // With an error code, exists() does not throw: a path that cannot be examined counts as
    // missing.
    std::error_code error;
    return std::filesystem::exists(device, error);
}

// USB and other adapters: their stable names, then their kernel names.
std::vector<std::string> AdaptersPresent()
{
    // An adapter can be listed twice, once by its stable name and once as ttyUSB or ttyACM. A
    // folder that cannot be opened, such as by-id on a machine without adapters, gives an empty
    // loop because the error goes into the error code.
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/serial/by-id", error))
        found.push_back(entry.path().string());
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("ttyUSB") || name.starts_with("ttyACM"))
            found.push_back(entry.path().string());
    }
    return found;
}

int List()
{
    for (unsigned n = 1; n <= kListedPorts; ++n) {
        const std::string device = comm::ComDevice(n);
        // ComDevice names a device for unmapped ports too, so only a non-empty MappedComDevice
        // tells that the user chose it.
        const bool mapped = !comm::MappedComDevice(n).empty();
        std::printf("COM%u  %s%s%s\n", n, device.c_str(), mapped ? "  (mapped)" : "",
                    Present(device) ? "" : "  (missing)");
    }
    const std::vector<std::string> adapters = AdaptersPresent();
    std::printf("adapters present:%s\n", adapters.empty() ? " none" : "");
    for (const std::string& adapter : adapters)
        std::printf("  %s\n", adapter.c_str());
    return 0;
}

int Map(const std::string& port, const std::string& device)
{
    const unsigned n = comm::ComNumber(port);
    if (!n)
        return BadArgument(port);
    // The empty test must come first, since front() needs at least one character. Relative names
    // such as ttyUSB0 are refused.
    if (device.empty() || device.front() != '/')
        return BadArgument(device);
    if (!comm::MapComPort(n, device))
        return Failed("cannot write the key store in " + plat::ProfileFolder());
    // A device that is absent is mapped all the same and only marked, so a port can be set up
    // before its adapter is plugged in.
    std::printf("COM%u  %s%s\n", n, device.c_str(), Present(device) ? "" : "  (missing now)");
    return 0;
}

int Unmap(const std::string& port)
{
    const unsigned n = comm::ComNumber(port);
    if (!n)
        return BadArgument(port);
    if (!comm::UnmapComPort(n))
        return Failed("cannot write the key store in " + plat::ProfileFolder());
    // Printed after the entry is gone, so this shows the device the port falls back to.
    std::printf("COM%u  %s\n", n, comm::ComDevice(n).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "zeb-serialports: an argument is missing\n%s", kUsage);
        return 2;
    }
    const std::string& command = args[0];
    // The count includes the command itself: "map COM1 /dev/ttyUSB0" makes 3. An unknown word also
    // gets 1, so "foo bar" is refused for "bar" before "foo" is looked at.
    const size_t wanted = command == "map" ? 3 : command == "unmap" ? 2 : 1;
    if (args.size() > wanted)
        return BadArgument(args[wanted]);
    if (plat::IsInfoSwitch(command)) {
        plat::AnswerInfoSwitch(command, "zeb-serialports", kUsage);
        return 0;
    }
    // Must precede the check for missing arguments and the dispatch below, which takes whatever is
    // neither "list" nor "map" for "unmap".
    if (command != "list" && command != "map" && command != "unmap")
        return BadArgument(command);
    if (args.size() < wanted) {
        std::fprintf(stderr, "zeb-serialports: an argument is missing\n%s", kUsage);
        return 2;
    }
    if (command == "list")
        return List();
    // Both count checks have passed, so args holds exactly the wanted number and these indexes
    // exist.
    return command == "map" ? Map(args[1], args[2]) : Unmap(args[1]);
}
