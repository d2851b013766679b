#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <string>

// A parameter outside its allowed range.
class ZEB_EXPORT VkCfgDataCheck : public CObject {
public:
    VkCfgDataCheck();
    VkCfgDataCheck(const std::string& name, const std::string& comp, const std::string& range);
    VkCfgDataCheck(const VkCfgDataCheck&) = default;
    VkCfgDataCheck& operator=(const VkCfgDataCheck&) = default;

    // Tells the user which parameter of which component must lie in which range.
    void Show() const;

    int m_value = 0;
    std::string m_name;   // the parameter
    std::string m_comp;   // the component
    std::string m_range;  // the allowed range as text
};
