#include "VASKO32/config/VkCfgDataCheck.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "VASKO32/entry/Resources.h"

#include <initializer_list>
#include <string_view>

namespace {

// Puts the texts in place of the "%s" of the format in turn ("%%" is a
// percent sign). A translated format comes from a file: anything else it holds,
// a surplus "%s" included, stays as it is, so no text can break the formatting.
std::string FormatTexts(std::string_view format, std::initializer_list<std::string_view> texts)
{
    std::string out;
    auto next = texts.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (kind == 's' && next != texts.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace

VkCfgDataCheck::VkCfgDataCheck() : m_name("name"), m_comp("comp"), m_range("range")
{
}

VkCfgDataCheck::VkCfgDataCheck(const std::string& name, const std::string& comp,
                               const std::string& range)
    : m_name(name), m_comp(comp), m_range(range)
{
}

void VkCfgDataCheck::Show() const
{
    const std::string format = vasko32::LoadResString(vasko32::kStrRangeCheck);
    AfxMessageBox(FormatTexts(format, {m_name, m_comp, m_range}), MB_OK);
}
