/*
 * Shows the progress of a long operation that runs on the GUI thread and lets the user cancel it.
 * The caller drives it through SetPos, StepIt and the like, which pass through PeekAndPump to
 * handle waiting events; during that pump the object filters the application's events for Escape
 * and for clicks on the cancel button. A cancel sets a flag and hides the window, and pumping then
 * rests until Clear. Pumped events can run foreign code, so m_window is tested again after a pump;
 * the control pointers are valid only while it is set.
 */
#include "WVS/ui/progress/ProgressWnd.h"

#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/resources/LanguageResources.h"
#include "PLATFORM/text/CFormat.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "WVS/log/Log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdarg>
#include <utility>

namespace {

constexpr const char* kResourceModule = "Zeb_Util";  // asked first for the cancel text
// Width of the text and the bar; the window itself becomes 2 * kMargin wider, 410 pixels. As a
// height it is provisional, until SetWindowSize runs.
constexpr int kInitialSize = 390;
constexpr int kMargin = 10;
constexpr int kEdge = 2;  // width of a control's edge, both ways
constexpr size_t kMaxText = 511;
constexpr const char* kSection = "Settings";

QWidget* MainWindow()
{
    return plat::GetMainWindow();
}

}  // namespace

CProgressWnd::CProgressWnd() = default;

// The cancel settings must be in place before Create, which labels and sizes the button from them.
// If the resource is not found, the default label stays.
CProgressWnd::CProgressWnd(QWidget* parent, const char* title, int smooth, int restorePosition, int showCancel,
                           uint32_t cancelTextId)
{
    m_restorePosition = restorePosition;
    m_title = title ? title : "";
    if (cancelTextId != 0) {
        m_cancelShown = showCancel;
        if (const auto text = plat::FindResourceString(kResourceModule, cancelTextId)) m_cancelText = *text;
    } else {
        m_cancelShown = 0;
    }
    Create(parent, title, smooth);
}

CProgressWnd::~CProgressWnd()
{
    // Named with its class because a virtual call from a destructor would not reach an override
    // anyway.
    CProgressWnd::DestroyWindow();
}

int CProgressWnd::Create(QWidget* parent, const char* title, int smooth)
{
    // The cast also refuses a plain QCoreApplication, under which no widget can be made.
    if (m_window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    m_title = title ? title : "";
    m_smooth = smooth;  // Qt's bar is always smooth

    auto* window = new QWidget(parent ? parent : MainWindow(), Qt::Dialog | Qt::CustomizeWindowHint |
                                                                   Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(plat::Cp1252ToQString(m_title));
    window->setGeometry(0, 0, kInitialSize, kInitialSize);
    const QFont font = QApplication::font("QMessageBox");

    m_text = new QLabel(window);
    m_text->setObjectName(QString::number(kTextId));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(font);

    m_bar = new QProgressBar(window);
    m_bar->setObjectName(QString::number(kProgressBarId));
    m_bar->setTextVisible(false);
    m_bar->setRange(m_lower, m_upper);
    m_bar->setValue(m_lower);

    m_button = new QPushButton(plat::Cp1252ToQString(m_cancelText), window);
    m_button->setObjectName(QString::number(kCancelButtonId));
    m_button->setFont(font);
    m_button->setEnabled(m_cancelShown);
    m_button->setHidden(!m_cancelShown);
    connect(m_button, &QPushButton::clicked, this, [this] { OnCancel(); });

    // Set once the controls exist and before the calls below, which return at once without a
    // window.
    m_window = window;
    // Size before position: centring works from the window's width and height.
    SetWindowSize(m_lines, kInitialSize);
    if (m_restorePosition)
        GetPreviousSettings();
    else
        CentreOnOwner();
    Show();
    return 1;
}

int CProgressWnd::GoModal(const char* title, int smooth)
{
    // For a window that exists already, title and smooth are ignored.
    if (!m_window && !Create(MainWindow(), title, smooth)) return 0;
    if (QWidget* main = MainWindow()) main->setEnabled(false);
    // Has to follow the disabling of the main window, which also disables its children, this
    // window among them when it is one. A cancel button disabled in Create stays disabled.
    m_window->setEnabled(true);
    // Modal for the window system too: over a modal dialog, the dialog would
    // otherwise take the input and the cancel button none.
    if (!m_window->isModal()) {
        const bool shown = m_window->isVisible();
        // Qt applies a changed modality only when a window is shown anew, hence hiding it and
        // showing it again.
        m_window->hide();
        m_window->setWindowModality(Qt::ApplicationModal);
        if (shown) Show();
    }
    m_modal = 1;
    return 1;
}

void CProgressWnd::DestroyWindow()
{
    // Must come before the delete, as the position is read from the window. A second call finds no
    // window and no modal state and changes nothing.
    if (m_restorePosition) SaveCurrentSettings();
    if (m_modal) {
        m_modal = 0;
        if (QWidget* main = MainWindow()) main->setEnabled(true);
    }
    // The controls are children of the window and go with it. If its parent has deleted it
    // already, the QPointer is null and this does nothing.
    delete m_window.data();
    m_window = nullptr;
    m_text = nullptr;
    m_bar = nullptr;
    m_button = nullptr;
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    if (!m_window) return;
    m_bar->setRange(lower, upper);
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    PeekAndPump();
}

// The percentage in 64 bits: transfers range up to their byte count.
int CProgressWnd::SetPos(int position)
{
    if (!m_window) return m_position;
    Show();
    // Kept unclamped, unlike m_barPosition: with a range of 0 to 100, SetPos(130) puts the bar at
    // 100, but the next StepIt counts on from 130.
    m_position = position;
    int percent = 0;
    // From -100 to 100, position 0 gives 100 * 100 / 200 = 50. An empty or reversed range stays at
    // 0 and avoids a division by zero.
    if (m_upper > m_lower)
        percent = static_cast<int>((static_cast<int64_t>(position) - m_lower) * 100 /
                                   (static_cast<int64_t>(m_upper) - m_lower));
    // m_percent starts at 0, so the caption carries no "[0%]" until another percentage has been
    // shown.
    if (percent != m_percent) {
        m_percent = percent;
        m_window->setWindowTitle(plat::Cp1252ToQString(m_title + " [" + std::to_string(percent) + "%]"));
    }
    PeekAndPump();
    // Previous positions above 65535 come back reduced: 70000 is returned as 4464.
    const int previous = m_barPosition & 0xFFFF;
    // std::clamp requires lower <= upper, so a reversed range passes the position on unchanged.
    m_barPosition = m_lower <= m_upper ? std::clamp(position, m_lower, m_upper) : position;
    // An event handled in the pump may have destroyed the window.
    if (m_window) m_bar->setValue(m_barPosition);
    return previous;
}

int CProgressWnd::OffsetPos(int offset)
{
    if (!m_window) return m_position;
    Show();
    PeekAndPump();
    // m_position is read after the pump, so a change made by a handler is counted in.
    return SetPos(m_position + offset);
}

int CProgressWnd::StepIt()
{
    if (!m_window) return m_position;
    Show();
    PeekAndPump();
    return SetPos(m_position + m_step);
}

int CProgressWnd::SetStep(int step)
{
    // The step is stored even without a window and then applies once there is one.
    const int previous = std::exchange(m_step, step);
    if (!m_window) return previous;
    PeekAndPump();
    return previous & 0xFFFF;
}

void CProgressWnd::SetText(const char* format, ...)
{
    if (!m_window || !format) return;
    va_list args;
    va_start(args, format);
    const std::string text = plat::VFormatCLimited(kMaxText, format, args);
    va_end(args);
    // Nothing is pumped here; the new text is painted when events are next handled.
    m_text->setText(plat::Cp1252ToQString(text));
}

void CProgressWnd::Clear()
{
    if (m_window) m_text->clear();
    // While a cancel is pending this pumps nothing, because the flag is reset only afterwards.
    // Resetting it first would let events in too early.
    SetPos(0);
    m_canceled = 0;
    m_position = 0;
    if (m_window) m_window->repaint();
}

void CProgressWnd::Show()
{
    if (!m_window || !m_window->isHidden()) return;
    // Has to be set before show; it keeps a progress window that appears from taking the focus.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->show();
    m_window->update();
}

void CProgressWnd::Hide()
{
    if (m_window && m_window->isVisible()) m_window->hide();
}

// Does not stop the operation: the caller has to poll IsCanceled. The window is hidden, not
// destroyed, so its controls stay valid for the code that is running.
void CProgressWnd::OnCancel()
{
    m_canceled = 1;
    Hide();
    if (QWidget* main = MainWindow()) {
        main->raise();
        main->activateWindow();
    }
}

// Once cancelled nothing is pumped until Clear, so the caller's loop sees
// the cancel before any other event is handled.
void CProgressWnd::PeekAndPump(int cancelOnEscape)
{
    if (m_modal && m_window && QApplication::activeWindow() != m_window) m_window->activateWindow();
    if (m_canceled) return;
    m_escapeCancels = cancelOnEscape != 0;
    // Installed on the application for the length of this pump, so the filter sees events for
    // every object on the GUI thread, not just those for this window.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
}

bool CProgressWnd::eventFilter(QObject* watched, QEvent* event)
{
    // After a cancel, the events left in the same pump go their normal way.
    if (m_canceled) return false;
    if (m_escapeCancels && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        OnCancel();
        return true;
    }
    if (m_modal && m_button && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Compared in global coordinates, so the release counts whichever object receives it, even
        // the disabled main window.
        const QRect button(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
        if (mouse->button() == Qt::LeftButton && button.contains(mouse->globalPosition().toPoint())) {
            OnCancel();
            // Taking the event keeps the button from seeing the release and sending its own
            // clicked signal as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CProgressWnd::CentreOnOwner()
{
    if (!m_window) return;
    QRect area;
    if (QWidget* owner = m_window->parentWidget())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
}

void CProgressWnd::GetPreviousSettings()
{
    if (!m_window) return;
    const int x = plat::GetProfileInt(kSection, "X", -1);
    const int y = plat::GetProfileInt(kSection, "Y", -1);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect bounds = screen ? screen->geometry() : QRect();
    // A missing entry reads as -1 and so centres the window, as does a position off the primary
    // screen. Without a screen the bounds are empty and every position fails.
    if (x < 0 || x >= bounds.width() || y < 0 || y >= bounds.height())
        CentreOnOwner();
    else
        m_window->move(x, y);
}

void CProgressWnd::SaveCurrentSettings()
{
    if (!m_window) return;
    if (!plat::WriteProfileInt(kSection, "X", m_window->x()) || !plat::WriteProfileInt(kSection, "Y", m_window->y()))
        zebutil::LogMsgLn("CProgressWnd::SaveCurrentSettings - the position could not be written to the profile");
}

// Text of the given number of lines of the message font and the given width,
// the bar below it as high as the button, the button centred under the bar;
// a margin of 10 pixels around and between them.
void CProgressWnd::SetWindowSize(int lines, int width)
{
    if (!m_window) return;
    const QFontMetrics metrics(m_text->font());
    const QRect text(kMargin, kMargin, width, std::max(1, lines) * metrics.height());
    const QSize button(metrics.horizontalAdvance(plat::Cp1252ToQString(m_cancelText + "  ")) + 4 * kEdge,
                       metrics.height() + 3 * kEdge);
    // Built from top and height because QRect::bottom() is one pixel less than this edge.
    const int textBottom = text.top() + text.height();
    const QRect bar(text.left(), textBottom + kMargin, width, button.height());
    // Each half is rounded down, so an odd width loses a pixel: 75 gives left = 205 - 37 = 168 and
    // right = 242, a width of 74.
    const int buttonLeft = width / 2 + kMargin - button.width() / 2;
    const int buttonRight = width / 2 + kMargin + button.width() / 2;
    const QRect buttonRect(buttonLeft, textBottom + 2 * kMargin + bar.height(), buttonRight - buttonLeft,
                           button.height());

    m_window->resize(width + 2 * kMargin, text.height() + bar.height() + button.height() + 4 * kMargin);
    m_bar->setGeometry(bar);
    m_button->setGeometry(buttonRect);
    m_text->setGeometry(text);
}
