#pragma once

#include "COMM/tapi/ModemConfigUi.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLineEdit;

// Edits one modem's entry of the key store: its name, device, line rate,
// initialisation string, dial prefix and whether it is an ISDN line.
class ModemConfigDialog : public QDialog {
public:
    // Control ids, also the object names.
    enum { kNameId = 100, kDeviceId, kBaudrateId, kInitStringId, kDialPrefixId, kIsdnId };

    ModemConfigDialog(uint32_t device, QWidget* parent);

    // Writes the entry, then ends with OK.
    void accept() override;
    // False after an OK whose entry could not be written.
    bool Written() const { return m_Written; }

private:
    bool m_Written = true;
    uint32_t m_Device;
    QLineEdit* m_Edits[5];  // name, device, baud rate, init string, dial prefix
    QCheckBox* m_Isdn;
};

// The dialogs the modem lines open from a configuration window.
class KorQDevModemConfigUi : public comm::ModemConfigUi {
public:
    // 0 whether the user confirmed or cancelled; 0xC0064 when the entry could not be written.
    DWORD EditModem(DWORD device, void* owner) override;
    // The list as a whole has no window here.
    DWORD EditModems(void* owner) override;
};
