#pragma once

#include <QScrollArea>

// The frame's page area: one page at a time, centred where the area is
// larger than the page, with scroll bars where the page does not fit.
class PageArea : public QScrollArea {
public:
    explicit PageArea(QWidget* parent);

    // Takes the page in and shows it. A page leaves again by getting
    // another parent; it is never deleted here.
    void Show(QWidget* page);
    // How much larger the area must grow to show its page without scrolling.
    QSize MissingRoom() const;
};
