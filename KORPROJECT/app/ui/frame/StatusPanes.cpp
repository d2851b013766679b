/*
 * Divides the status bar's width between two elided labels. A new message, a prompt and a resize
 * all end in Arrange, which measures the message label's size hint, so the text has to be set
 * before it runs. The last message is stored apart from the label because a prompt overwrites the
 * label's text.
 */
#include "KORPROJECT/app/ui/frame/StatusPanes.h"

#include "KORPROJECT/app/ui/frame/ElidedPane.h"

#include <algorithm>

namespace {

constexpr int kGap = 2;

}  // namespace

// The widths read m_transfer's frame, so m_transfer must stay declared before them. The min keeps
// the minimum at or below the width, as std::clamp requires.
CStatusPanes::CStatusPanes(int transferWidth, int transferMinimum, QWidget* parent)
    : QWidget(parent),
      m_message(new CElidedPane(QStringLiteral(": "), this)),
      m_transfer(new CElidedPane(QStringLiteral(" => "), this)),
      m_transferWidth(transferWidth + 2 * m_transfer->frameWidth()),
      m_transferMinimum(std::min(transferMinimum, transferWidth) + 2 * m_transfer->frameWidth())
{
    m_message->setFrameShape(QFrame::NoFrame);
}

void CStatusPanes::SetMessage(const QString& message)
{
    m_lastMessage = message;
    ShowPrompt({});
}

void CStatusPanes::ShowPrompt(const QString& prompt)
{
    m_message->setText(prompt.isEmpty() ? m_lastMessage : prompt);
    updateGeometry();
    Arrange();
}

QLabel* CStatusPanes::MessagePane() const { return m_message; }

QLabel* CStatusPanes::TransferPane() const { return m_transfer; }

QSize CStatusPanes::sizeHint() const
{
    const int height = std::max(m_message->sizeHint().height(), m_transfer->sizeHint().height());
    return {m_message->sizeHint().width() + kGap + m_transferWidth, height};
}

QSize CStatusPanes::minimumSizeHint() const
{
    return {kGap + m_transferMinimum, m_transfer->minimumSizeHint().height()};
}

void CStatusPanes::resizeEvent(QResizeEvent*) { Arrange(); }

void CStatusPanes::Arrange()
{
    const int room = std::max(0, width() - kGap);
    const int wanted = room - m_message->sizeHint().width();
    // With room 300, width 100 and minimum 40, a 230 wide message leaves the transfer pane 70; a
    // 290 wide one leaves it 40 and is itself cut to 260. Below the minimum, the outer min gives
    // the transfer pane all the room.
    const int transfer = std::min(room, std::clamp(wanted, m_transferMinimum, m_transferWidth));
    m_message->setGeometry(0, 0, room - transfer, height());
    m_transfer->setGeometry(room - transfer + kGap, 0, transfer, height());
}
