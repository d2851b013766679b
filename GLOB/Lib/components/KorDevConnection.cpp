/*
 * Keeps the communication settings of the device and moves them between the parameter file, the
 * settings text, a modal dialog and the print-out. File and settings text use the same keys in
 * different sections, and their numbers are read by one shared function. The modem string is the
 * exception: it is stored, exported and printed in caret notation and is converted to and from
 * device bytes only for the settings text.
 */
#include "Lib/components/KorDevConnection.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/config/CfgFrame.h"

#include <memory>

ZEB_IMPLEMENT_SERIAL(KorCfgDevConnectionDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgDevConnection, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorDevConnection, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

// This number goes to the data manager's base class, while Id() returns the separate page number
// below.
constexpr uint32_t kKorDevConnectionDataId = 10130;
constexpr uint16_t kKorDevConnectionPageId = 18812;
const char* const kKorDevConnectionSection = "KorDevConnection";
const char* const kCommSection = "Settings";
// The address of the device's connection configuration; 0 outside a device.
int32_t DeviceAddress(VkCfgComp& component)
{
    // A component outside a device fails the cast, and a device may have no connection
    // configuration. Both cases end in address 0.
    auto* device = dynamic_cast<KorDevice*>(component.GetRoot());
    CConnectionCfg* cfg = device ? device->GetConnectionCfg() : nullptr;
    return cfg ? cfg->GetAddress() : 0;
}

// These are carriage return 0x0D and line feed 0x0A with the top bit set: 0x0D + 0x80 = 0x8D. The
// cast is needed because the value does not fit a signed char.
constexpr char kCarriageReturn = static_cast<char>(0x8D);
constexpr char kLineFeed = static_cast<char>(0x8A);

// The search goes on behind the inserted text, so a replacement is never searched again, even if
// it contains the searched text. from must not be empty, as an empty text is found at every
// position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The numbers of the parameter file and of the settings text alike; block
// sizes as a transfer takes them, rates as the page offers them.
void ReadNumbers(const KeyReader& keys, KorCfgDevConnectionDataStorage& s)
{
    s.MaxBlockSize = keys.Word("MaxBlockSize", 512, Whole(255, 1024));
    s.DirectCableConnection = keys.Word("DirectCableConnection", 1, kFlag);
    s.AutomaticSwitchToProfibus = keys.Word("AutomaticSwitchToProfibus", 1, kFlag);
    // Read as a double word because the highest rate, 115200, exceeds the 65535 of a 16-bit word.
    s.Baudrate = keys.DWord("Baudrate", 9600, Whole(300, 115200));
}

}  // namespace

// The source must be a storage of this same class and not null, since the cast does not check it.
void KorCfgDevConnectionDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgDevConnectionDataStorage*>(source);
}

KorCfgDevConnection::KorCfgDevConnection(VkCfgComp* owner)
    : VkCfgDataMgr(kKorDevConnectionDataId, "KorCfgDevConnection", owner)
{
}

uint16_t KorCfgDevConnection::Id()
{
    return kKorDevConnectionPageId;
}

XCfgPage* KorCfgDevConnection::MakeDialog(int parent)
{
    return MakePage("KorDevConnectionDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorCfgDevConnection::MakeCfgDataStorage()
{
    return new KorCfgDevConnectionDataStorage;
}

KorDevConnection::KorDevConnection(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "KorDevConnection";
}

KorCfgDevConnectionDataStorage& KorDevConnection::Storage()
{
    return StorageOf<KorCfgDevConnectionDataStorage>(*this);
}

// The page works on its own until it closes, and the storage is written only after the result is
// known. Result 1 stands for OK, and any other result leaves the settings untouched.
int KorDevConnection::ConfigureDeviceConnection()
{
    // Has to come first, because GetCfgData() is used in the next line without a null check.
    Storage();  // makes the data manager
    // Owns the page until the function ends, which keeps it alive for CopyInto after the dialog
    // has closed.
    std::unique_ptr<XCfgPage> page(GetCfgData()->MakeDialog(1));
    const int result = RunModal(page.get());
    // KorDevConnectionEdit is not a base of XCfgPage, so the page is asked at run time whether it
    // implements it. A page that does not changes nothing. The pointer must not be used to delete
    // the page.
    auto* edit = dynamic_cast<KorDevConnectionEdit*>(page.get());
    if (result == 1 && edit)
        edit->CopyInto(Storage());
    return result;
}

uint32_t KorDevConnection::GetBaudrate()
{
    return Storage().Baudrate;
}

int KorDevConnection::IsConfigurable()
{
    return 0;
}

// "ATZ^M^J" with 7 characters becomes 5 bytes. Other caret pairs pass unchanged, and the order of
// the two replacements does not matter because neither produces a caret.
std::string KorDevConnection::ToDeviceBytes(const std::string& caretText)
{
    return ReplaceAll(ReplaceAll(caretText, "^M", std::string(1, kCarriageReturn)), "^J",
                      std::string(1, kLineFeed));
}

// The reverse of ToDeviceBytes. Both must know the same pairs, or a string would change on its way
// to the device and back.
std::string KorDevConnection::FromDeviceBytes(const std::string& deviceText)
{
    return ReplaceAll(ReplaceAll(deviceText, std::string(1, kCarriageReturn), "^M"),
                      std::string(1, kLineFeed), "^J");
}

void KorDevConnection::Import(const std::string& file)
{
    KorCfgDevConnectionDataStorage& s = Storage();
    const KeyReader keys(file, kKorDevConnectionSection);
    s.Password = keys.Text("Password", "30571946");
    // The string is taken over in caret notation, without conversion, just as Export writes it.
    s.ModemInitString = keys.Text("ModemInitString", "EAY1L0D0X2X3=9^Y");
    ReadNumbers(keys, s);
    s.Interface = keys.Text("Interface", "RS232");
    VkCfgComp::Import(file);
}

// The 16-bit casts fit the ranges that ReadNumbers asks for, with 1024 as the largest block size.
// Only the baud rate is written in full width.
int KorDevConnection::Export(const std::string& file)
{
    const KorCfgDevConnectionDataStorage& s = Storage();
    KeyWriter keys(file, kKorDevConnectionSection);
    keys.Put("Password", s.Password)
        .Put("ModemInitString", s.ModemInitString)
        .Put("MaxBlockSize", static_cast<uint16_t>(s.MaxBlockSize))
        .Put("DirectCableConnection", static_cast<uint16_t>(s.DirectCableConnection))
        .Put("AutomaticSwitchToProfibus", static_cast<uint16_t>(s.AutomaticSwitchToProfibus))
        .Put("Baudrate", s.Baudrate)
        .Put("Interface", s.Interface);
    // After a failed write the base class is not called and the result is 0.
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* KorDevConnection::MakeCfgData()
{
    return new KorCfgDevConnection(this);
}

// Writes the same keys as Export, but to section Settings and with the modem string converted. A
// new setting has to be added to both, and to Import and ReadCommParams as well. The base class
// export is not part of this text.
int KorDevConnection::MakeCommParams(const std::string& file)
{
    const KorCfgDevConnectionDataStorage& s = Storage();
    KeyWriter keys(file, kCommSection);
    keys.Put("Password", s.Password)
        .Put("ModemInitString", ToDeviceBytes(s.ModemInitString))
        .Put("MaxBlockSize", static_cast<uint16_t>(s.MaxBlockSize))
        .Put("DirectCableConnection", static_cast<uint16_t>(s.DirectCableConnection))
        .Put("AutomaticSwitchToProfibus", static_cast<uint16_t>(s.AutomaticSwitchToProfibus))
        .Put("Baudrate", s.Baudrate)
        .Put("Interface", s.Interface);
    return keys.Ok() ? 1 : 0;
}

// Replaces the settings in place, field by field. They are not restored if something is missing
// from the text.
void KorDevConnection::ReadCommParams(const std::string& file)
{
    KorCfgDevConnectionDataStorage& s = Storage();
    const KeyReader keys(file, kCommSection);
    s.Password = keys.Text("Password", "30571946");
    // Back to caret notation, which the storage, the parameter file and the print-out use. Unlike
    // in Import, no default string is passed here.
    s.ModemInitString = FromDeviceBytes(keys.Text("ModemInitString"));
    ReadNumbers(keys, s);
    s.Interface = keys.Text("Interface", "RS232");
}

// Prints only the settings that matter for the chosen interface. With an interface other than
// RS232 or RS485 the list ends after the interface line.
void KorDevConnection::GetPrintLines(LinePrinter* printer)
{
    const KorCfgDevConnectionDataStorage& s = Storage();
    PrintLine(printer, LoadResString(kStrPrintDeviceConnection));
    PrintLine(printer, FormatRes(kStrPrintPassword, s.Password.c_str()));
    PrintLine(printer, FormatRes(kStrPrintAddress, DeviceAddress(*this)));
    PrintLine(printer, FormatRes(kStrPrintMaxBlockSize, s.MaxBlockSize));
    PrintLine(printer, FormatRes(kStrPrintInterface, s.Interface.c_str()));
    const int32_t baudrate = static_cast<int32_t>(s.Baudrate);
    if (s.Interface == "RS232") {
        PrintLine(printer, FormatRes(kStrPrintBaudrate, baudrate));
        const uint32_t kind = s.DirectCableConnection == 1 ? kStrDirectCable : kStrModem;
        PrintLine(printer, FormatRes(kStrPrintConnectionKind, LoadResString(kind).c_str()));
        // The modem string has no meaning with a direct cable, so it is printed for a modem
        // connection only.
        if (s.DirectCableConnection == 0)
            PrintLine(printer, FormatRes(kStrPrintModemInit, s.ModemInitString.c_str()));
    } else if (s.Interface == "RS485") {
        const uint32_t answer = s.AutomaticSwitchToProfibus == 1 ? kStrYes : kStrNo;
        PrintLine(printer, FormatRes(kStrPrintAutoProfibus, LoadResString(answer).c_str()));
        // On RS485 the baud rate is shown only when the automatic switch is off.
        if (s.AutomaticSwitchToProfibus == 0)
            PrintLine(printer, FormatRes(kStrPrintBaudrate, baudrate));
    }
}
