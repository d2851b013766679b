/*
 * Edits one modem's values under HKEY_LOCAL_MACHINE: the constructor loads them, accept writes
 * them back, and EditModem runs the dialog modally and turns the outcome into a result code.
 * Loading and writing build the key from the same device number. Cancelling writes nothing and
 * leaves m_Written true, so EditModem then returns 0 just as after a successful write.
 */
#include "Lib/ui/dialogs/ModemConfigDialog.h"

#include "COMM/tapi/ModemList.h"
#include "COMM/tapi/TAPIResults.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/text/Numbers.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace korqdev::ui;

namespace {

// Pairs a value's name in the key store with its label in Windows-1252. The position in kValues
// also fixes the grid row, the index in m_Edits and the control id, so the order must agree with
// the ids counted up from kNameId.
struct Value {
    const char* name;
    const char* label;
};
constexpr Value kValues[] = {{"Name", "Name"},
                             {"Device", "Ger\xE4t"},
                             {"Baudrate", "Baudrate"},
                             {"InitString", "Initialisierung"},
                             {"DialPrefix", "W\xE4hlpr\xE4" "fix"}};
// Index of the one row stored as an integer; the other four are strings. It must move along if
// kValues is reordered.
constexpr int kBaudrate = 2;

}  // namespace

ModemConfigDialog::ModemConfigDialog(uint32_t device, QWidget* parent) : QDialog(parent), m_Device(device)
{
    setWindowTitle("Modem");
    const std::string key = comm::ModemKey(device);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 5; ++i) {
        m_Edits[i] = Edit(this, kNameId + i);
        grid->addWidget(Label(this, kValues[i].label), i, 0);
        grid->addWidget(m_Edits[i], i, 1);
        std::string text;
        int32_t number = 0;
        // A value that cannot be read leaves its edit as it was created, so the default 0 of
        // number is not shown as a baud rate.
        if (i == kBaudrate ? plat::RegReadInt(HKEY_LOCAL_MACHINE, key, kValues[i].name, number)
                           : plat::RegReadString(HKEY_LOCAL_MACHINE, key, kValues[i].name, text))
            SetText(m_Edits[i], i == kBaudrate ? std::to_string(number) : text);
    }
    m_Isdn = Named(new QCheckBox("ISDN", this), kIsdnId);
    int32_t isdn = 0;
    // A value that cannot be read counts as not ISDN; any number but 0 ticks the box.
    m_Isdn->setChecked(plat::RegReadInt(HKEY_LOCAL_MACHINE, key, "ISDN", isdn) && isdn != 0);
    grid->addWidget(m_Isdn, 5, 1);
    QPushButton* ok = Button(this, 1, "OK");
    QPushButton* cancel = Button(this, 2, "Abbrechen");
    grid->addWidget(ok, 6, 0);
    grid->addWidget(cancel, 6, 1);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void ModemConfigDialog::accept()
{
    const std::string key = comm::ModemKey(m_Device);
    bool written = true;
    for (int i = 0; i < 5; ++i) {
        const std::string text = TextOf(m_Edits[i]);
        // The write stands to the left of && so that it runs even after an earlier failure. If
        // "Device" fails, "Baudrate" is still written, and written stays false to the end.
        written = (i == kBaudrate ? plat::RegWriteInt(HKEY_LOCAL_MACHINE, key, kValues[i].name, plat::AtoI(text.c_str()))
                                  : plat::RegWriteString(HKEY_LOCAL_MACHINE, key, kValues[i].name, text)) &&
                  written;
    }
    written = plat::RegWriteInt(HKEY_LOCAL_MACHINE, key, "ISDN", m_Isdn->isChecked() ? 1 : 0) && written;
    m_Written = written;
    // The dialog closes even when a write failed; the caller learns of it through Written().
    QDialog::accept();
}

// The owner token is no window of this toolkit: the dialog is modal to the application.
DWORD KorQDevModemConfigUi::EditModem(DWORD device, void*)
{
    ModemConfigDialog dialog(device, nullptr);
    dialog.exec();
    return dialog.Written() ? 0 : comm::kTapiUnknownError;
}

DWORD KorQDevModemConfigUi::EditModems(void*) { return comm::kTapiUnknownError; }
