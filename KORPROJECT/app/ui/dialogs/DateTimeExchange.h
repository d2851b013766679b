#pragma once

#include "PLATFORM/time/OleDateTime.h"

#include <QString>

class CDataExchange;
class QLineEdit;

// A date-time edit in the user's locale (its short date with a four-digit
// year, and its short time). Saving a text that is no date-time shows a
// message and fails.
void DDX_DateTime(CDataExchange* dx, int controlId, COleDateTime& value);

// The text the edit shows for a value, and the value of a text (false when
// the text is no date-time of that form).
QString DateTimeText(const COleDateTime& value);
bool ParseDateTimeText(const QString& text, COleDateTime& value);

// Makes the edit wide enough for any date-time text.
void FitDateTimeEdit(QLineEdit* edit);

// The local time of a moment given as seconds since 1970.
COleDateTime LocalDateTime(int64_t seconds);
