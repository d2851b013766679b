#pragma once

// What the windows of the command dialogs share: controls named by their
// ids, the modal run of a view over its dialog object, the help button and
// the rows of date fields.

#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/ModalDialog.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korqdev::ui {

template <typename Control>
Control* Named(Control* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

QPushButton* Button(QWidget* parent, int id, const char* cp1252);
QLabel* Label(QWidget* parent, const char* cp1252, int id = -1);
QLineEdit* Edit(QWidget* parent, int id);
// A button that opens the application's help at the topic.
QPushButton* HelpButton(QWidget* parent, uint32_t helpId);
// The framework's help command button, for a dialog that does not handle it
// itself: the help opens at the dialog's own topic.
QPushButton* HelpCommandButton(QWidget* parent, uint32_t helpId);
// The arrows of a spin control beside its buddy edit: a step takes the edit's
// number into the range and writes the next one back. The edit itself
// accepts any text, as the dialog's data exchange decides what it means.
QWidget* BuddySpin(QWidget* parent, int id, QLineEdit* buddy, int minimum, int maximum);
// The edit's text in Windows-1252, and back.
std::string TextOf(const QLineEdit* edit);
void SetText(QLabel* label, const std::string& cp1252);
void SetText(QLineEdit* edit, const std::string& cp1252);

// The view registered for a dialog class: 1 when it was accepted, else 2.
template <typename View, typename Dialog>
int RunView(CModalDialog& dialog)
{
    View view(static_cast<Dialog&>(dialog));
    return view.exec() == QDialog::Accepted ? CModalDialog::kIdOk : CModalDialog::kIdCancel;
}

// Five edits of a date row, placed in a grid row under the column labels.
class DateEdits {
public:
    // ids in the order day, month, year, hour, minute.
    DateEdits(QWidget* parent, QGridLayout* grid, int row, const char* label, const std::array<int, 5>& ids);

    DateRow Shown() const;
    void Show(const DateRow& row);
    // Each edit's focus loss asks leave with the row as shown; refused, the
    // edit gets back its accepted text and the focus.
    void OnLeave(std::function<bool(const DateRow&, DateRow::Field)> leave, std::function<const DateRow&()> accepted);

private:
    std::array<QLineEdit*, 5> m_Edits{};  // day, month, year, hour, minute
};

// The column labels over date rows; the month's label differs between dialogs.
void DateLabels(QWidget* parent, QGridLayout* grid, int row, const char* month);

}  // namespace korqdev::ui
