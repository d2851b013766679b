#include "PLATFORM/ui/window/TitleRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace plat {

namespace {

// The icon and the close, maximise and minimise buttons, each about a square
// of the title bar's height.
constexpr int kTitleBarSquares = 4;

}  // namespace

int TitleBarWidth(const QWidget* window)
{
    // Title bars commonly use a bold variant of the application's font.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int squares = kTitleBarSquares * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + squares;
}

void KeepTitleWhole(QWidget* window)
{
    const int layoutLeast = window->layout() ? window->layout()->totalMinimumSize().width() : 0;
    const int least = std::max(layoutLeast, TitleBarWidth(window));
    window->setMinimumWidth(least);
    if (window->width() < least) window->resize(least, window->height());
}

}  // namespace plat
