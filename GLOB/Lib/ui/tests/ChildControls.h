#pragma once

// Finding and driving the controls of a dialog the way a user would.

#include <QCoreApplication>
#include <QFocusEvent>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace devtest {

// The control with the given id below parent; a failure when there is none.
template <typename Control>
Control* In(QWidget* parent, int id)
{
    Control* control = parent ? parent->findChild<Control*>(QString::number(id)) : nullptr;
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Takes the focus from a control, as a tab to the next one does.
inline void Leave(QWidget* control)
{
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &leave);
}

}  // namespace devtest
