#pragma once

#include "PLATFORM/Export.h"

#include <QDialog>

class QProgressBar;

// A hidden progress dialog for the main program's own long data operations:
// it sets the bar's range and step, the title, shows it, steps the bar, hides
// and deletes it.
class ZEB_EXPORT CProgressIndicator : public QDialog {
public:
    static constexpr int kTemplate = 10135;
    static constexpr int kProgressId = 11013;

    explicit CProgressIndicator(QWidget* parent = nullptr);
    ~CProgressIndicator() override;

    QProgressBar* m_Progress;
};
