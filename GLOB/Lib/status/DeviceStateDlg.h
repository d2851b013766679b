#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <string>

class CGlbMem;
class CKorDeviceAccess;

// The device status as the user sees it: the status text fetched from the
// recorder, turned into eight display strings. Its window is a view that the
// user interface registers for the class.
class ZEB_EXPORT CDeviceStateDlg {
public:
    enum Field { kRecordingType, kMeasState, kBuffer, kOldest, kNewest, kPossibleEntries, kUsedEntries,
                 kCapacity, kFieldCount };
    using View = std::function<int(CDeviceStateDlg&)>;

    explicit CDeviceStateDlg(CKorDeviceAccess* device);
    virtual ~CDeviceStateDlg() = default;

    // Shows the registered view: 1 closed, 2 cancelled, also when no view is
    // registered or off the user-interface thread.
    int DoModal();
    static void SetView(View view);

    // Fetches the status, fills the fields and appends the raw text to out
    // when given; a failure changes nothing.
    virtual uint32_t ReceiveStatus(CGlbMem* out, bool withProgress);
    // "Status empfangen": ReceiveStatus with its progress window as one
    // exchange in the device's turn.
    uint32_t Receive();
    // The display strings of a status text.
    void Fill(const std::string& text);
    const std::string& GetField(Field field) const { return m_Fields[field]; }

    // Seconds as days, hours, minutes, seconds, leaving out zero parts.
    static std::string FormatCapacity(uint32_t seconds);

protected:
    CKorDeviceAccess* m_pDevice;
    std::string m_Fields[kFieldCount];
};
