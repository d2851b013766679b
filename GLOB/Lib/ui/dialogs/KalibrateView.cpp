/*
 * Shows two set points and the network frequency held by the dialog object, and passes typed
 * values back to it as text. Each edit is checked when it loses the focus; the calibrate button
 * hands over both texts and then redraws from the dialog object, so the accepted values live in
 * its members and not in the widgets. Accepting the window runs the dialog object's Close first.
 */
#include "Lib/ui/dialogs/KalibrateView.h"

#include "Lib/ui/dialogs/DialogView.h"
#include "Lib/ui/pages/KorPage.h"
#include "VASKO32/num/CNumString.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace korqdev::ui;

namespace {

constexpr uint32_t kKalibrateViewHelpId = 131203;

}  // namespace

KalibrateView::KalibrateView(CKalibrateDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Kalibrieren");
    auto* grid = new QGridLayout(this);
    auto* group = Named(new QGroupBox(this), 11036);
    auto* inner = new QGridLayout(group);
    m_Voltage = Edit(group, 11035);
    m_Current = Edit(group, 11040);
    inner->addWidget(Label(group, "Sollwert:", 11034), 0, 0);
    inner->addWidget(m_Voltage, 0, 1);
    inner->addWidget(Label(group, "V"), 0, 2);
    inner->addWidget(Label(group, "Der Sollwert der Kalibrierspannung mu\xDF im Bereich von 50 V bis 280 V liegen",
                           11033), 1, 0, 1, 3);
    inner->addWidget(Label(group, "Sollwert:", 11039), 2, 0);
    inner->addWidget(m_Current, 2, 1);
    inner->addWidget(Label(group, "A"), 2, 2);
    inner->addWidget(Label(group, "Der Sollwert des Kalibrierstroms mu\xDF im Bereich von 1 A bis 5 A liegen", 11037),
                     3, 0, 1, 3);
    grid->addWidget(group, 0, 0, 1, 3);
    grid->addWidget(Label(this, "Netzfrequenz:", 11055), 1, 0);
    m_Frequency = Label(this, "xx Hz", 11061);
    grid->addWidget(m_Frequency, 1, 1, 1, 2);
    m_Calibrate = Button(this, 11120, "kalibrieren");
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // "e" of "en" would become part of the character code.
    QPushButton* close = Button(this, 1, "Schlie\xDF" "en");
    grid->addWidget(m_Calibrate, 2, 0);
    grid->addWidget(close, 2, 1);
    grid->addWidget(HelpButton(this, kKalibrateViewHelpId), 2, 2);

    // A text that CheckVoltage turns down goes to Refuse together with the dialog object's own
    // number, formatted just as Refill writes it.
    OnFocusOut(m_Voltage, [this] {
        if (!m_Dlg.CheckVoltage(TextOf(m_Voltage)))
            Refuse(m_Voltage, CNumString(m_Dlg.m_Voltage, false));
    });
    OnFocusOut(m_Current, [this] {
        if (!m_Dlg.CheckCurrent(TextOf(m_Current)))
            Refuse(m_Current, CNumString(m_Dlg.m_Current, false));
    });
    // Both texts are read at the click. Refill then replaces them with the numbers the dialog
    // object holds after Calibrate.
    connect(m_Calibrate, &QPushButton::clicked, this, [this] {
        m_Dlg.Calibrate(TextOf(m_Voltage), TextOf(m_Current));
        Refill();
    });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    Refill();
    // The button's state is taken from the dialog object once, here; Refill leaves it as it is.
    m_Calibrate->setEnabled(m_Dlg.m_CanCalibrate);
}

void KalibrateView::Refill()
{
    SetText(m_Voltage, CNumString(m_Dlg.m_Voltage, false));
    SetText(m_Current, CNumString(m_Dlg.m_Current, false));
    SetText(m_Frequency, m_Dlg.m_Frequency);
}

void KalibrateView::accept()
{
    m_Dlg.Close();
    CDialog::accept();
}
