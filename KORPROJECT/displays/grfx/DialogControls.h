#pragma once

#include <QRect>

class QWidget;

// Dialogs built in code: a control's object name is its id, so tests and
// the dialog find it; static texts are Windows-1252.
void NameControl(QWidget* control, int id);
void AddStatic(QWidget* dialog, const char* text, const QRect& place);
