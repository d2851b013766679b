#include "PLATFORM/ui/window/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace {

// GUI thread only, like every widget.
QPointer<QWidget>& MainWindowPointer()
{
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

namespace plat {

void SetMainWindow(QWidget* window)
{
    MainWindowPointer() = window;
}

QWidget* GetMainWindow()
{
    return MainWindowPointer().data();
}

}  // namespace plat
