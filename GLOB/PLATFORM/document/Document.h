#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <string>

// The base of the main program's documents; the libraries see a document
// only through its title.
class ZEB_EXPORT CDocument : public CObject {
    ZEB_DECLARE_CLASS(CDocument)

public:
    CDocument() = default;

    const std::string& GetTitle() const { return m_title; }
    virtual void SetTitle(const std::string& title) { m_title = title; }

private:
    std::string m_title;
};
