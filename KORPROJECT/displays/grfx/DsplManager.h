#pragma once

#include "KORPROJECT/displays/DsplCpst.h"

// The root of a display tree: a composite created inside a host window, not
// inside another component, that lays its children out again whenever the
// host resizes or moves it.
class DsplManager : public DsplCpst {
public:
    DsplManager() = default;

    using DsplCpst::Create;
    // Creates the window at rect in the host once; every call lays out and
    // creates the children. 0 when the window cannot be made.
    int Create(QWidget* host, const CRect& rect);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
