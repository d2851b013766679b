/*
 * Converts between COleDateTime and the text of a line edit, using the default QLocale. Showing,
 * parsing and measuring the width all go through one format, so a text that was shown can be
 * parsed again. DDX_DateTime picks the direction from the exchange it is given.
 */
#include "KORPROJECT/app/ui/dialogs/DateTimeExchange.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// A line edit draws its text this far inside its contents on either side.
constexpr int kEditTextMargin = 2;

// In the program's language; a two-digit year would come back a century early.
QString DateTimeFormat()
{
    const QLocale locale = QLocale();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // dd.MM.yy becomes dd.MM.yyyy. A format that has yyyy already must be skipped, since both of
    // its halves would be replaced and give eight letters.
    if (!date.contains(QLatin1String("yyyy"))) date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return date + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat);
}

}  // namespace

QString DateTimeText(const COleDateTime& value)
{
    const QDateTime time(QDate(value.GetYear(), value.GetMonth(), value.GetDay()),
                         QTime(value.GetHour(), value.GetMinute(), value.GetSecond()));
    return QLocale().toString(time, DateTimeFormat());
}

bool ParseDateTimeText(const QString& text, COleDateTime& value)
{
    const QDateTime time = QLocale().toDateTime(text.trimmed(), DateTimeFormat());
    if (!time.isValid()) return false;
    // Reached only with a valid text, so a refused one leaves value as it was. Where the locale's
    // short time has no seconds they come back as 0: 12:34:56 returns as 12:34:00.
    value = COleDateTime(time.date().year(), time.date().month(), time.date().day(), time.time().hour(),
                         time.time().minute(), time.time().second());
    return true;
}

// Wide digits in every field: the end of a year late in the century.
void FitDateTimeEdit(QLineEdit* edit)
{
    const QString widest = DateTimeText(COleDateTime(2088, 12, 28, 23, 58, 58));
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom fills only the general part of the option; the style needs the frame width as well
    // to add the frame around the text.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    const QSize text(edit->fontMetrics().horizontalAdvance(widest) + 2 * kEditTextMargin + margins.left() +
                         margins.right(),
                     edit->fontMetrics().height());
    edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

COleDateTime LocalDateTime(int64_t seconds)
{
    // The result depends on the local zone: one hour ahead of UTC, 0 gives 1 January 1970,
    // 01:00:00.
    const plat::CivilTime local = plat::LocalCivil(static_cast<std::time_t>(seconds));
    return COleDateTime(local.year, local.month, local.day, local.hour, local.minute, local.second);
}

void DDX_DateTime(CDataExchange* dx, int controlId, COleDateTime& value)
{
    auto* edit = qobject_cast<QLineEdit*>(dx->PrepareCtrl(controlId));
    // The lines below use edit unchecked and so rely on Fail not returning.
    if (!edit) dx->Fail();
    if (!dx->m_bSaveAndValidate) {
        edit->setText(DateTimeText(value));
        return;
    }
    if (!ParseDateTimeText(edit->text(), value)) {
        AfxMessageBox("Geben Sie ein Datum und/oder eine Uhrzeit ein.", MB_ICONEXCLAMATION);
        dx->Fail();
    }
}
