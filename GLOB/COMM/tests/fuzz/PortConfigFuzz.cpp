// Port configuration strings from outside (project files, the registry): the
// input as a property list, as a port name with its configuration, as a byte
// list and as a serial port's settings.

#include "../FakeSerialLine.h"

#include "COMM/config/ByteArrayEx.h"
#include "COMM/config/PropertyMap.h"
#include "COMM/ports/SysSerialPort.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CPropertyMap map;
    map.Parse(text.c_str());
    for (const auto& [key, value] : map.Entries()) {
        if (map.Get(key.c_str()) != value)
            __builtin_trap();
    }

    // What Merge joins, Parse splits again.
    std::string name, config;
    ParsePortAndConfig(text.c_str(), name, config);
    if (!name.empty()) {
        std::string merged, name2, config2;
        MergePortAndConfig(name.c_str(), config.c_str(), merged);
        ParsePortAndConfig(merged.c_str(), name2, config2);
        if (name2 != name || config2 != config)
            __builtin_trap();
    }

    CByteArrayEx bytes;
    bytes.FromString(text.c_str());

    CSysSerialPort port(std::make_unique<commtest::FakeSerialLine>());
    port.Init(text.c_str());
    CSysSerialPort::SystemDeviceName(text);
    return 0;
}
