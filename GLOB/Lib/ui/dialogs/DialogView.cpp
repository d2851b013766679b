/*
 * Builders shared by the dialog windows: controls with a numeric id, help buttons, arrows that
 * step a line edit, and rows of five date edits. Texts are Cp1252 outside the widgets and are
 * converted here on the way in and out. Widgets belong to the parent passed in, so the pointers
 * returned or kept here own nothing.
 */
#include "Lib/ui/dialogs/DialogView.h"

#include "Lib/ui/pages/KorPage.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace korqdev::ui {

QPushButton* Button(QWidget* parent, int id, const char* cp1252)
{
    auto* button = Named(new QPushButton(plat::Cp1252ToQString(cp1252), parent), id);
    // Qt makes push buttons in a QDialog auto-default, so Enter could press one of them; switched
    // off, that is left to a button set as default explicitly.
    button->setAutoDefault(false);
    return button;
}

QLabel* Label(QWidget* parent, const char* cp1252, int id)
{
    auto* label = new QLabel(plat::Cp1252ToQString(cp1252), parent);
    // A negative id leaves the label unnamed, so code that goes by numeric object names, such as a
    // page's enabling, passes over it.
    if (id >= 0)
        label->setObjectName(QString::number(id));
    return label;
}

QLineEdit* Edit(QWidget* parent, int id) { return Named(new QLineEdit(parent), id); }

namespace {

constexpr int kHelpButtonId = 11053;
constexpr int kHelpCommandId = 57670;

QPushButton* ShowsHelp(QWidget* parent, int id, uint32_t helpId)
{
    QPushButton* button = Button(parent, id, "Hilfe");
    // The help file is asked for at the click and not when the button is made, so a later change
    // of it takes effect.
    QObject::connect(button, &QPushButton::clicked, parent,
                     [helpId] { plat::ShowHelp(plat::GetAppHelpFile(), helpId); });
    return button;
}

}  // namespace

QPushButton* HelpButton(QWidget* parent, uint32_t helpId) { return ShowsHelp(parent, kHelpButtonId, helpId); }

QPushButton* HelpCommandButton(QWidget* parent, uint32_t helpId)
{
    return ShowsHelp(parent, kHelpCommandId, helpId);
}

namespace {

// Arrows without a value of their own: the number lives in the buddy edit and is read afresh at
// each step, so typed text counts too.
class BuddyArrows : public QAbstractSpinBox {
public:
    BuddyArrows(QWidget* parent, QLineEdit* buddy, int minimum, int maximum)
        : QAbstractSpinBox(parent), m_buddy(buddy), m_min(minimum), m_max(maximum)
    {
        lineEdit()->hide();
        setFixedWidth(20);
    }

    void stepBy(int steps) override
    {
        // Clamped before and after the step. In a range of 1 to 10, one step up turns 50 into 10,
        // and an empty field, read as 0 and raised to 1, into 2.
        const int shown = std::clamp(m_buddy->text().toInt(), m_min, m_max);
        m_buddy->setText(QString::number(std::clamp(shown + steps, m_min, m_max)));
    }

protected:
    // Both arrows stay enabled at the limits, where stepBy() leaves the value at the limit.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    QLineEdit* m_buddy;
    int m_min, m_max;
};

}  // namespace

QWidget* BuddySpin(QWidget* parent, int id, QLineEdit* buddy, int minimum, int maximum)
{
    return Named(new BuddyArrows(parent, buddy, minimum, maximum), id);
}

std::string TextOf(const QLineEdit* edit) { return plat::QStringToCp1252(edit->text()); }
void SetText(QLabel* label, const std::string& cp1252) { label->setText(plat::Cp1252ToQString(cp1252)); }
void SetText(QLineEdit* edit, const std::string& cp1252) { edit->setText(plat::Cp1252ToQString(cp1252)); }

namespace {

// Ties positions 0 to 4 to the fields of a DateRow. The headings in DateLabels and the ids given
// to DateEdits have to keep this order.
constexpr DateRow::Field kFields[] = {DateRow::kDay, DateRow::kMonth, DateRow::kYear, DateRow::kHour,
                                      DateRow::kMinute};

DateRow RowOf(const std::array<QLineEdit*, 5>& edits)
{
    DateRow row;
    for (int i = 0; i < 5; ++i)
        row[kFields[i]] = TextOf(edits[i]);
    return row;
}

}  // namespace

void DateLabels(QWidget* parent, QGridLayout* grid, int row, const char* month)
{
    const char* labels[] = {"Tag", month, "Jahr", "Std.", "Min."};
    for (int i = 0; i < 5; ++i)
        grid->addWidget(Label(parent, labels[i]), row, i + 1);
}

DateEdits::DateEdits(QWidget* parent, QGridLayout* grid, int row, const char* label, const std::array<int, 5>& ids)
{
    grid->addWidget(Label(parent, label), row, 0);
    for (int i = 0; i < 5; ++i) {
        m_Edits[i] = Edit(parent, ids[i]);
        grid->addWidget(m_Edits[i], row, i + 1);
    }
}

DateRow DateEdits::Shown() const { return RowOf(m_Edits); }

void DateEdits::Show(const DateRow& row)
{
    for (int i = 0; i < 5; ++i)
        SetText(m_Edits[i], row[kFields[i]]);
}

void DateEdits::OnLeave(std::function<bool(const DateRow&, DateRow::Field)> leave,
                        std::function<const DateRow&()> accepted)
{
    for (int i = 0; i < 5; ++i) {
        QLineEdit* edit = m_Edits[i];
        const DateRow::Field field = kFields[i];
        // Captures copies of the edit pointers and of both functions, so the handler does not need
        // this DateEdits to live on. accepted() is called after leave() has refused, so it
        // supplies the row as it stands then.
        OnFocusOut(edit, [edits = m_Edits, edit, field, leave, accepted] {
            if (!leave(RowOf(edits), field))
                Refuse(edit, accepted()[field]);
        });
    }
}

}  // namespace korqdev::ui
