#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/command/CmdTarget.h"

#include <string>

// The base of the main program's documents; the libraries see a document
// only through its title. Commands are routed to it after the view.
class ZEB_EXPORT CDocument : public CCmdTarget {
    ZEB_DECLARE_CLASS(CDocument)

public:
    CDocument() = default;

    const std::string& GetTitle() const { return m_title; }
    virtual void SetTitle(const std::string& title) { m_title = title; }

private:
    std::string m_title;
};
