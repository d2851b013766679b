/*
 * Polls the dialog object on a timer and shows the texts it holds: the time, three voltages, three
 * currents and the network frequency. Each timeout runs Tick and then Refill, which copies the
 * members into the fields without formatting them. The user can change nothing here, as the value
 * fields are read-only, and accept stops the timer before the window ends.
 */
#include "Lib/ui/dialogs/MeasureView.h"

#include "Lib/ui/dialogs/DialogView.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace korqdev::ui;

namespace {

// Bold and of fixed pitch; where the family is missing a monospace font stands in.
QFont DisplayFont()
{
    QFont font("Courier New");
    font.setBold(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QLineEdit* ValueField(QWidget* parent, int id, const QFont& font)
{
    QLineEdit* edit = Edit(parent, id);
    edit->setReadOnly(true);
    edit->setFont(font);
    return edit;
}

}  // namespace

MeasureView::MeasureView(CMeasureDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Messwerte anzeigen");
    const QFont font = DisplayFont();
    auto* grid = new QGridLayout(this);
    m_Time = ValueField(this, 11008, font);
    grid->addWidget(Label(this, "Zeit"), 0, 0);
    grid->addWidget(m_Time, 0, 1, 1, 5);
    // The ids do not follow one another by phase, so tables map the index to them: index 1 gives
    // 11040 for UL2 and 11041 for IL2.
    const int voltageIds[] = {11009, 11040, 11042};
    const int currentIds[] = {11038, 11041, 11043};
    // Index 0 to 2 fills grid rows 1 to 3, between the time in row 0 and the frequency in row 4.
    for (int phase = 0; phase < 3; ++phase) {
        const QString n = QString::number(phase + 1);
        m_UL[phase] = ValueField(this, voltageIds[phase], font);
        m_IL[phase] = ValueField(this, currentIds[phase], font);
        grid->addWidget(new QLabel("UL" + n, this), phase + 1, 0);
        grid->addWidget(m_UL[phase], phase + 1, 1);
        grid->addWidget(new QLabel("V", this), phase + 1, 2);
        grid->addWidget(new QLabel("IL" + n, this), phase + 1, 3);
        grid->addWidget(m_IL[phase], phase + 1, 4);
        grid->addWidget(new QLabel("A", this), phase + 1, 5);
    }
    grid->addWidget(Label(this, "Netzfrequenz:"), 4, 0);
    m_Frequency = Label(this, "xx Hz", 11060);
    grid->addWidget(m_Frequency, 4, 1);
    QPushButton* close = Button(this, 1, "Schlie\xDF" "en");
    grid->addWidget(close, 5, 4, 1, 2);
    connect(close, &QPushButton::clicked, this, [this] { accept(); });

    // Filled once before the timer starts, so the window does not wait a whole interval for its
    // first texts.
    Refill();
    m_Timer = new QTimer(this);
    m_Timer->setInterval(CMeasureDlg::kTickMs);
    connect(m_Timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_Timer->start();
}

void MeasureView::OnTimer()
{
    // The refill follows every tick; a text the poll left unchanged is simply written again.
    m_Dlg.Tick();
    Refill();
}

void MeasureView::Refill()
{
    // The order must match the phase index of m_UL and m_IL, or values appear beside the wrong
    // label.
    const std::string* voltages[] = {&m_Dlg.m_UL1, &m_Dlg.m_UL2, &m_Dlg.m_UL3};
    const std::string* currents[] = {&m_Dlg.m_IL1, &m_Dlg.m_IL2, &m_Dlg.m_IL3};
    for (int phase = 0; phase < 3; ++phase) {
        SetText(m_UL[phase], *voltages[phase]);
        SetText(m_IL[phase], *currents[phase]);
    }
    SetText(m_Time, m_Dlg.m_Time);
    SetText(m_Frequency, m_Dlg.m_Frequency);
}

void MeasureView::accept()
{
    // Stopped first, so that no later timeout polls the dialog object for a window that has ended.
    m_Timer->stop();
    CDialog::accept();
}
