#pragma once

#include <QLabel>

// A status-bar pane whose text, when longer than the pane, is cut in the
// middle; the whole text is then its tooltip. It may shrink below its text.
// A text that says what happened before a separator keeps that part whole
// while it fits, and is cut in the middle of what follows.
class CElidedPane : public QLabel {
public:
    explicit CElidedPane(const QString& separator, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as it fits the pane now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_separator;
};
