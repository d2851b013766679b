/*
 * Builds a window with a single progress bar, centred on the primary screen, and leaves showing it
 * and moving the bar to its user through the public m_Progress.
 */
#include "Lib/ui/dialogs/ProgressIndicator.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Made without a parent window whatever the caller gives, as a window of its own.
CProgressIndicator::CProgressIndicator(QWidget*) : QDialog(nullptr)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QString::fromUtf8("Datenübertragung"));
    m_Progress = new QProgressBar(this);
    m_Progress->setObjectName(QString::number(kProgressId));
    m_Progress->setValue(0);
    m_Progress->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Progress);
    // The size must be settled before centring: a 320 by 40 window in a 1920 by 1040 area at the
    // origin gets its top left corner at 800, 500.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

CProgressIndicator::~CProgressIndicator() = default;
