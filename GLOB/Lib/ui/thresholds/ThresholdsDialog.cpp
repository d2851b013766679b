/*
 * Lets the user edit five threshold rows on top of a ThresholdsProcedure, which supplies the
 * units, the checks and the stored texts. EditThresholds hands the call to an installed editor if
 * there is one, else to the dialog, whose DoModal builds the controls, fills them and blocks until
 * it is closed. Unit changes go to the procedure's ChangeUnit, focus losses and OK to its Check.
 * Controls are found again by object name, the decimal text of their id, so an id must be set
 * before it is looked up.
 */
#include "Lib/ui/thresholds/ThresholdsDialog.h"

#include "Lib/ui/pages/KorPage.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kLocationId = 11028;
constexpr int kThresholdsDialogHelpButtonId = 11053;
constexpr uint32_t kThresholdsDialogHelpId = 131209;
// Value edit, unit list and label of the rows.
constexpr int kEditIds[] = {11029, 11032, 11034, 11036, 11038};
// Indexed by the zero-based row, like the tables around it: each needs an entry for each of the
// kRows rows.
constexpr int kUnitIds[] = {11044, 11045, 11046, 11047, 11048};
constexpr int kThresholdsDialogLabelIds[] = {11030, 11031, 11033, 11035, 11037};

// A local static is built on first use, so an editor can be installed even during the static
// initialization of another file.
ThresholdsEditor& Editor()
{
    static ThresholdsEditor editor;
    return editor;
}

template <typename Control>
Control* NamedThreshold(Control* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

}  // namespace

CThresholdsDialog::CThresholdsDialog(korqdev::ThresholdsProcedure& procedure, QWidget* parent)
    : CDialog(parent), m_procedure(procedure)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Grenzwerte eingeben");
}

int CThresholdsDialog::DoModal()
{
    BuildControls();
    // Looks the controls up by name, so it has to follow BuildControls.
    OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 0;
}

void CThresholdsDialog::BuildControls()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(plat::Cp1252ToQString("Grenzwerte f\xFCr "), this), 0, 0);
    grid->addWidget(NamedThreshold(new QLabel(plat::Cp1252ToQString(m_procedure.location), this), kLocationId), 0, 1, 1, 2);
    for (int row = 0; row < korqdev::ThresholdsProcedure::kRows; ++row) {
        grid->addWidget(NamedThreshold(new QLabel(QString("Schwellwert %1").arg(row + 1), this), kThresholdsDialogLabelIds[row]), row + 1, 0);
        auto* edit = NamedThreshold(new QLineEdit(plat::Cp1252ToQString(m_procedure.values[row]), this), kEditIds[row]);
        grid->addWidget(edit, row + 1, 1);
        grid->addWidget(NamedThreshold(new QComboBox(this), kUnitIds[row]), row + 1, 2);
        OnFocusOut(edit, [this, row] { CheckRow(row); });
    }
    auto* ok = NamedThreshold(new QPushButton("OK", this), 1);
    auto* cancel = NamedThreshold(new QPushButton("Abbrechen", this), 2);
    auto* help = NamedThreshold(new QPushButton("Hilfe", this), kThresholdsDialogHelpButtonId);
    // Qt makes the buttons of a dialog auto-default, and Enter in an edit would then press one of
    // them.
    for (QPushButton* button : {ok, cancel, help}) button->setAutoDefault(false);
    grid->addWidget(ok, 6, 0);
    grid->addWidget(cancel, 6, 1);
    grid->addWidget(help, 6, 2);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [] { plat::ShowHelp(plat::GetAppHelpFile(), kThresholdsDialogHelpId); });
}

void CThresholdsDialog::OnInitDialog()
{
    m_procedure.Open();
    for (int row = 0; row < korqdev::ThresholdsProcedure::kRows; ++row) {
        // Rows 2 to 4 counted from zero are rows 3 to 5 on screen. They are only hidden: their
        // controls exist and are filled, so later lookups by id still succeed.
        if (!m_procedure.showRows3To5 && row >= 2) {
            for (int id : {kEditIds[row], kUnitIds[row], kThresholdsDialogLabelIds[row]}) GetDlgItem(id)->hide();
        }
        auto* units = findChild<QComboBox*>(QString::number(kUnitIds[row]));
        units->clear();
        for (const auto& unit : m_procedure.Units()) units->addItem(plat::Cp1252ToQString(unit.text), unit.factor);
        units->setCurrentIndex(m_procedure.SelectedUnit(row));
        // Connected after the first selection, so filling the list does not rescale the stored
        // text.
        connect(units, &QComboBox::currentIndexChanged, this, [this, row, units](int index) {
            // Index -1 means that no unit is selected, so there is no factor to convert to.
            if (index < 0) return;
            auto* edit = findChild<QLineEdit*>(QString::number(kEditIds[row]));
            const auto text = m_procedure.ChangeUnit(row, units->itemData(index).toDouble(),
                                                     plat::QStringToCp1252(edit->text()));
            if (text) edit->setText(plat::Cp1252ToQString(*text));
        });
    }
}

bool CThresholdsDialog::CheckRow(int row)
{
    auto* edit = findChild<QLineEdit*>(QString::number(kEditIds[row]));
    const auto message = m_procedure.Check(row, plat::QStringToCp1252(edit->text()));
    if (!message) return true;
    AfxMessageBox(*message, MB_ICONINFORMATION);
    // Puts back the text the procedure holds for the row, not the one just typed.
    Refuse(edit, m_procedure.values[row]);
    return false;
}

void CThresholdsDialog::accept()
{
    bool valid = true;
    // CheckRow stands before the && so that it runs for each row even after a failure; the other
    // way round, rows after the first bad one would be neither reported nor restored.
    for (int row = 0; row < m_procedure.RowsCheckedOnOk(); ++row) valid = CheckRow(row) && valid;
    if (!valid) return;
    // Copies all rows, hidden ones included, and only after the checks have passed, so a refused
    // OK copies nothing.
    for (int row = 0; row < korqdev::ThresholdsProcedure::kRows; ++row)
        m_procedure.values[row] = plat::QStringToCp1252(findChild<QLineEdit*>(QString::number(kEditIds[row]))->text());
    CDialog::accept();
}

void SetThresholdsEditor(ThresholdsEditor editor)
{
    Editor() = std::move(editor);
}

int EditThresholds(korqdev::ThresholdsProcedure& procedure)
{
    if (Editor()) return Editor()(procedure);
    CThresholdsDialog dialog(procedure, nullptr);
    return dialog.DoModal();
}
