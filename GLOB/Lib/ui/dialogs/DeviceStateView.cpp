/*
 * Shows the device status as rows of caption and value, with buttons to close, to receive and for
 * help. The table kRows drives both steps: the constructor makes two labels for each entry, and
 * Refill() copies the texts from the dialog object. Opening the window shows what the object
 * already holds; Receive() is called only by its button.
 */
#include "Lib/ui/dialogs/DeviceStateView.h"

#include "Lib/ui/dialogs/DialogView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace korqdev::ui;

namespace {

// 0x20000 + 144 = 131216, so it has to change along with kTemplate.
constexpr uint32_t kDeviceStateViewHelpId = 131216;  // the dialog's own topic, as the framework numbers it after its template

struct Row {
    CDeviceStateDlg::Field field;
    int id, labelId;
    const char* label;
};
constexpr Row kRows[] = {
    {CDeviceStateDlg::kRecordingType, 11015, 11036, "Art der Messung"},
    {CDeviceStateDlg::kMeasState, 11016, 11037, "Zustand der Messung"},
    {CDeviceStateDlg::kBuffer, 11017, 11038, "Zustand Messwertpuffer"},
    {CDeviceStateDlg::kOldest, 11018, 11039, "\xC4ltester Messwert"},
    {CDeviceStateDlg::kNewest, 11019, 11040, "Neuster Messwert"},
    {CDeviceStateDlg::kCapacity, 11020, 11041, "Aufzeichnungskapazit\xE4t"},
    {CDeviceStateDlg::kPossibleEntries, 11021, 11042, "Anzahl m\xF6glicher Eintr\xE4ge"},
    {CDeviceStateDlg::kUsedEntries, 11022, 11043, "Anzahl belegter Eintr\xE4ge"},
};

}  // namespace

DeviceStateView::DeviceStateView(CDeviceStateDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QString::fromUtf8("Gerätestatus anzeigen"));
    auto* grid = new QGridLayout(this);
    int line = 0;
    for (const Row& row : kRows) {
        grid->addWidget(Label(this, row.label, row.labelId), line, 0);
        // Indexed by the field and not by the line, so the table can be reordered without touching
        // Refill().
        m_Fields[row.field] = Label(this, "", row.id);
        grid->addWidget(m_Fields[row.field], line++, 1, 1, 2);
    }
    // The literal is split because the e after \xDF is a hex digit and would be read as part of
    // the escape.
    QPushButton* close = Button(this, 1, "Schlie\xDF" "en");
    QPushButton* receive = Button(this, 11023, "Status empfangen");
    grid->addWidget(close, line, 0);
    grid->addWidget(receive, line, 1);
    grid->addWidget(HelpCommandButton(this, kDeviceStateViewHelpId), line, 2);
    connect(receive, &QPushButton::clicked, this, [this] {
        m_Dlg.Receive();
        Refill();
    });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    Refill();
}

void DeviceStateView::Refill()
{
    for (const Row& row : kRows)
        SetText(m_Fields[row.field], m_Dlg.GetField(row.field));
}
