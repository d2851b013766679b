#pragma once

#include "PLATFORM/Export.h"

class CObject;

// Deletes the object it holds when it is destroyed itself. Not copyable: two
// cleaners holding one object would delete it twice.
class ZEB_EXPORT CSmartCleaner {
public:
    explicit CSmartCleaner(CObject* object = nullptr) : m_object(object) {}
    virtual ~CSmartCleaner();
    CSmartCleaner(const CSmartCleaner&) = delete;
    CSmartCleaner& operator=(const CSmartCleaner&) = delete;

    void SetObject(CObject* object) { m_object = object; }
    CObject* GetObject() const { return m_object; }

private:
    CObject* m_object;
};
