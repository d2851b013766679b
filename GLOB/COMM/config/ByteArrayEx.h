#pragma once

#include "COMM/config/ConfigText.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <new>
#include <string>
#include <vector>

// An array that can read itself from a text list of elements.
template <typename T>
class CArrayEx : public std::vector<T> {
public:
    virtual ~CArrayEx() = default;

    // Parses a whole list; on a bad element (2) or no memory (257) the array
    // is left empty. An empty text gives an empty array.
    virtual DWORD FromString(const char* text)
    {
        std::string rest = text ? text : "";
        comm::TrimLeft(rest);
        comm::TrimRight(rest);
        this->clear();
        while (!rest.empty()) {
            T value{};
            if (DWORD err = ParseElement(rest, value)) {
                this->clear();
                return err;
            }
            try {
                this->push_back(value);
            } catch (const std::bad_alloc&) {
                this->clear();
                return comm::kOutOfMemory;
            }
            comm::TrimLeft(rest);
        }
        return comm::kOk;
    }

    // Takes the first element off rest.
    virtual DWORD ParseElement(std::string& rest, T& value) = 0;
};

// A list of decimal bytes separated by blanks, such as "1 2 255".
class ZEB_EXPORT CByteArrayEx : public CArrayEx<BYTE> {
public:
    DWORD ParseElement(std::string& rest, BYTE& value) override;
};
