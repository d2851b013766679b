/*
 * Drives dialogs in tests without a user: helpers look a control up by id through GetDlgItem, cast
 * it to the Qt type they need and act on it directly. The fixture sets the profile key before the
 * test body runs and drops the test's clock afterwards.
 */
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"

#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

namespace korproject::testing {

DialogTest::DialogTest()
{
    plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
}

DialogTest::~DialogTest()
{
    plat::SetClock({});
}

std::time_t DialogTest::LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // -1 lets mktime decide whether daylight saving time applies on that date.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

void DialogTest::SetNow(std::time_t now)
{
    plat::SetClock([now] { return now; });
}

QString TextOf(const CDialog& dialog, int id)
{
    QWidget* control = dialog.GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    ADD_FAILURE() << "no text control " << id;
    return {};
}

void SetText(const CDialog& dialog, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
}

void Click(const CDialog& dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

bool IsEnabled(const CDialog& dialog, int id)
{
    QWidget* control = dialog.GetDlgItem(id);
    EXPECT_NE(control, nullptr) << id;
    return control && control->isEnabled();
}

void LoseFocus(const CDialog& dialog, int id)
{
    // Sent straight to the control, so its handlers have run on return.
    QFocusEvent event(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(dialog.GetDlgItem(id), &event);
}

}  // namespace korproject::testing
