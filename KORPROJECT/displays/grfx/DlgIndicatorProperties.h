#pragma once

#include "VASKO32/ui/dialog/Dialog.h"
#include "VASKO32/value/VkRange.h"

class GrfxElem;
class QComboBox;
class QLineEdit;
class RbUnit;

// Edits the shown range and the unit of one indicator. A power factor's
// range is shown as [lower end, 1]. Nothing of the element changes here.
class DlgIndicatorProperties : public CDialog {
public:
    static constexpr int kIdFrom = 1014;
    static constexpr int kIdTo = 1015;
    static constexpr int kIdUnit = 1016;

    explicit DlgIndicatorProperties(GrfxElem* element, QWidget* parent = nullptr);

    // In the element's form.
    VkRange& GetRange(VkRange& out) const;
    RbUnit* GetUnit() const { return m_pUnit; }

    void accept() override;

private:
    void OnInitDialog();
    bool IsPowerFactor() const;

    QLineEdit* m_from;
    QLineEdit* m_to;
    QComboBox* m_unit;
    GrfxElem* m_pElement;
    VkRange m_range;
    RbUnit* m_pUnit = nullptr;
};
