/*
 * Shows a running operation's progress and lets the user cancel it. Opening disables the owner and
 * shows the window; SetCurValue then clamps the value, repaints when the percentage changes and
 * serves pending events. Through those events a cancel click reaches OnCancel, which only sets the
 * flag the operation polls. CloseProgIndicatorDlg enables the owner again.
 */
#include "VASKO32/ui/progress/ProgIndicator.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "VASKO32/entry/Resources.h"
#include "VASKO32/ui/window/Transient.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kInitialWidth = 240;
constexpr int kInitialHeight = 90;
constexpr int kButtonMargin = 8;
const QColor kBarColour(0, 0, 255);

// (value - minimum) * scale / (maximum - minimum) in 64 bits, so the widest
// bounds cannot overflow; 0 when the bounds are equal.
int ScaledPosition(int32_t minimum, int32_t maximum, int32_t value, int64_t scale)
{
    const int64_t span = int64_t(maximum) - minimum;
    if (span == 0) return 0;
    // With bounds 0 to 200, value 50 and scale 100 this gives 25; fractions are cut off. Reversed
    // bounds work too, since both differences change sign.
    return static_cast<int>((int64_t(value) - minimum) * scale / span);
}

}  // namespace

ProgIndicator::ProgIndicator() : CDialog(nullptr)
{
    setObjectName("20500");
    setWindowTitle(plat::Cp1252ToQString("Fortschrittsanzeige"));
    m_cancelButton = new QPushButton(plat::Cp1252ToQString("Abbrechen"), this);
    m_cancelButton->setObjectName(QString::number(kCancelButtonId));
    // Push buttons in a dialog are auto-default, so without this Enter could press the cancel
    // button.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    resize(kInitialWidth, kInitialHeight);
}

ProgIndicator::~ProgIndicator()
{
    // Covers destruction while still open, which would otherwise leave the owner disabled. The
    // QPointer is null if the owner has gone first.
    if (m_owner) m_owner->setEnabled(true);
}

void ProgIndicator::OpenProgIndicatorDlg(QWidget* owner, int cancelAllowed)
{
    // Set before OnInitDialog, which reads it to show or hide the button.
    m_cancelAllowed = cancelAllowed;
    // The owner kept from before decides where the window stands; after
    // construction or a close there is none, and the main window stands in.
    vasko32::MakeTransientFor(this, m_owner ? m_owner.data() : plat::GetMainWindow());
    OnInitDialog();
    show();
    m_owner = owner;
    if (m_owner) m_owner->setEnabled(false);
    // paintEvent draws nothing while this is 0, so it must be set before SetCurValue brings up the
    // first picture.
    m_open = 1;
    m_canceled = 0;
    SetCurValue(m_current);
}

void ProgIndicator::OpenProgIndicatorDlg(QWidget* owner, const std::string& title, int cancelAllowed)
{
    OpenProgIndicatorDlg(owner, cancelAllowed);
    setWindowTitle(plat::Cp1252ToQString(title));
}

void ProgIndicator::OnInitDialog()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_cancelButton->setVisible(m_cancelAllowed != 0);
}

void ProgIndicator::CloseProgIndicatorDlg()
{
    // m_canceled is left alone, so WasCanceled still answers after closing, until the next opening
    // resets it.
    if (m_owner) m_owner->setEnabled(true);
    m_owner = nullptr;
    m_open = 0;
    hide();
}

void ProgIndicator::SetMinMaxValue(int32_t minimum, int32_t maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_current = minimum;
}

int ProgIndicator::PercentOf(int32_t value) const
{
    return ScaledPosition(m_minimum, m_maximum, value, 100);
}

void ProgIndicator::SetCurValue(int32_t value)
{
    // std::clamp needs its lower bound first, so the bounds are sorted in case they were given
    // reversed.
    value = std::clamp(value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    if (value != m_current) {
        const int before = PercentOf(m_current);
        m_current = value;
        // With bounds 0 to 1000, a step from 500 to 509 stays at 50% and ends here, with neither a
        // repaint nor event handling.
        if (PercentOf(value) == before) return;
        repaint();
    } else if (m_current == 0) {
        repaint();
    }
    // Handlers run inside this call, so the cancel flag may have changed when it returns.
    QCoreApplication::processEvents();
}

std::string ProgIndicator::PercentText() const
{
    return std::to_string(Percent()) + "%";
}

void ProgIndicator::paintEvent(QPaintEvent*)
{
    if (!m_open) return;
    QPainter painter(this);
    const int w = width();
    const int top = height() / 4;
    const int bottom = 2 * (height() / 4);
    // At width 240 and 50%, split is 239 * 50 / 100 = 119: the bar covers columns 1 to 118 and the
    // rest 119 to 238. At the minimum the bar is invalid, at the maximum the rest is, hence the
    // isValid checks.
    const int split = ScaledPosition(m_minimum, m_maximum, m_current, w - 1);
    const QRect bar(QPoint(1, top + 1), QPoint(split - 1, bottom - 2));
    const QRect rest(QPoint(split, top + 1), QPoint(w - 2, bottom - 2));
    if (bar.isValid()) painter.fillRect(bar, kBarColour);
    if (rest.isValid()) painter.fillRect(rest, Qt::white);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws an outline one pixel wider and taller than its rectangle, so the
    // rectangle shrinks by one to stay inside.
    painter.drawRect(QRect(QPoint(0, top), QPoint(w - 1, bottom - 1)).adjusted(0, 0, -1, -1));

    // The text keeps its contrast: white over the bar, black over the rest.
    const QString text = QString::fromStdString(PercentText());
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect textRect((w - metrics.horizontalAdvance(text)) / 2, top + (bottom - top - metrics.height()) / 2,
                         metrics.horizontalAdvance(text), metrics.height());
    // The same text is drawn twice at the same place, each time clipped to one part, so a digit
    // across the split changes colour within itself.
    for (const auto& [clip, colour] : {std::pair{bar, QColor(Qt::white)}, {rest, QColor(Qt::black)}}) {
        painter.setClipRect(clip);
        painter.setPen(colour);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

void ProgIndicator::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    const QSize button = m_cancelButton->sizeHint();
    m_cancelButton->setGeometry((width() - button.width()) / 2, height() - button.height() - kButtonMargin,
                                button.width(), button.height());
}

void ProgIndicator::reject()
{
    // The base reject is not called, so when cancelling is not allowed the window simply stays
    // open.
    if (m_cancelAllowed) OnCancel();
}

void ProgIndicator::OnCancel()
{
    // Unless the answer is No the operation is cancelled; the owner stays
    // disabled until the operation closes the indicator.
    if (AfxMessageBox(vasko32::LoadResString(vasko32::kStrReallyCancel), MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    m_canceled = 1;
    hide();
}
