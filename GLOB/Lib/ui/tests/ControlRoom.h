#pragma once

#include <QString>

#include <vector>

class QWidget;

// Whether a window's controls show their texts whole, as laid out.
namespace roomtest {

int TextWidth(const QWidget* control, QString text);

// What does not fit of the control's texts; empty when everything does.
QString CutText(const QWidget* control);

// The window's own controls: those of its group boxes too, not the parts
// that make up a composite control.
std::vector<QWidget*> VisibleControls(QWidget* window);

QString Describe(const QWidget* control);

}  // namespace roomtest
