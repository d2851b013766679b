#pragma once

#include <QWidget>

class CElidedPane;
class QLabel;

// The status bar's message pane and transfer pane side by side. The transfer
// pane has its designed width while the message fits beside it; a longer
// message takes room from it down to the pane's minimum, so a failure stays
// readable in a narrow window. Menu prompts replace the message while shown.
class CStatusPanes : public QWidget {
public:
    // The transfer pane's widths are those of its texts.
    CStatusPanes(int transferWidth, int transferMinimum, QWidget* parent = nullptr);

    void SetMessage(const QString& message);
    // An empty prompt shows the message again.
    void ShowPrompt(const QString& prompt);

    QLabel* MessagePane() const;
    QLabel* TransferPane() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    CElidedPane* m_message;
    CElidedPane* m_transfer;
    QString m_lastMessage;
    int m_transferWidth;
    int m_transferMinimum;
};
