/*
 * Lets the user edit an indicator's range and unit and checks the range before closing. m_range
 * holds the numbers in the dialog's form: OnInitDialog fills it from the element's proxy, accept
 * reads it back from the fields, and GetRange converts it to the element's form. The two forms
 * differ only for power factors. Results count only after the dialog was accepted, since a refused
 * range also stays in m_range.
 */
#include "KORPROJECT/displays/grfx/DlgIndicatorProperties.h"

#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/DialogControls.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/QuantityUnits.h"
#include "KORPROJECT/displays/grfx/RangeCheck.h"
#include "KORPROJECT/indicators/TnAnaCtrl.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/text/Numbers.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

constexpr int kIdRangeBox = 1013;
constexpr uint32_t kEnergyValueType = 5;

QString NumberText(double value)
{
    return plat::Cp1252ToQString(CNumString(value, false));
}

double NumberOf(const QLineEdit* edit)
{
    return plat::AtoF(plat::QStringToCp1252(edit->text()).c_str());
}

}  // namespace

DlgIndicatorProperties::DlgIndicatorProperties(GrfxElem* element, QWidget* parent)
    : CDialog(parent), m_pElement(element)
{
    setWindowTitle(plat::Cp1252ToQString("Eigenschaften"));
    setFixedSize(260, 150);
    auto* box = new QGroupBox(plat::Cp1252ToQString("Messbereich"), this);
    NameControl(box, kIdRangeBox);
    box->setGeometry(8, 6, 160, 70);
    AddStatic(this, "Von:", QRect(16, 24, 40, 20));
    m_from = new QLineEdit(this);
    NameControl(m_from, kIdFrom);
    m_from->setGeometry(60, 24, 100, 20);
    AddStatic(this, "Bis:", QRect(16, 50, 40, 20));
    m_to = new QLineEdit(this);
    NameControl(m_to, kIdTo);
    m_to->setGeometry(60, 50, 100, 20);
    AddStatic(this, "Einheit:", QRect(16, 86, 44, 20));
    m_unit = new QComboBox(this);
    NameControl(m_unit, kIdUnit);
    m_unit->setGeometry(60, 86, 100, 22);
    connect(AddButton(IDOK, "OK", QRect(180, 10, 70, 24)), &QPushButton::clicked, this, &QDialog::accept);
    connect(AddButton(IDCANCEL, "Abbrechen", QRect(180, 40, 70, 24)), &QPushButton::clicked, this,
            &QDialog::reject);
    OnInitDialog();
}

bool DlgIndicatorProperties::IsPowerFactor() const
{
    const VkQuantity* quantity = m_pElement->GetChnGroup()->GetQuantity();
    // A group without a quantity counts as no power factor.
    return quantity && quantity->IsPowerFactor();
}

void DlgIndicatorProperties::OnInitDialog()
{
    const DsplElemProxy* proxy = m_pElement->GetProxy();
    VkChnGroup* group = m_pElement->GetChnGroup();
    VkQuantity* quantity = group->GetQuantity();
    m_range = proxy->GetShowRange();
    m_unit->clear();
    int matching = -1;
    if (quantity) {
        for (RbUnit* unit = quantity->GetFirstUnit(); unit; unit = quantity->GetNextUnit()) {
            m_unit->addItem(plat::Cp1252ToQString(unit->GetShortName()));
            // Short names are compared, not pointers, so another unit object of the same name
            // still matches. Without a match the box opens with nothing chosen.
            if (proxy->GetUnit() && unit->GetShortName() == proxy->GetUnit()->GetShortName())
                matching = m_unit->count() - 1;
        }
    }
    m_unit->setCurrentIndex(matching);
    // Converted before the fields are filled, because accept reads them back in this form.
    if (IsPowerFactor()) m_range = PowerFactorRangeFromShown(m_range);
    m_from->setText(NumberText(m_range.Min()));
    m_to->setText(NumberText(m_range.Max()));
    m_unit->setEnabled(true);
    m_from->setEnabled(true);
    m_to->setEnabled(true);
    // For this value type the limits are locked and the unit can still be changed.
    if (group->GetValueType() == kEnergyValueType) {
        m_from->setEnabled(false);
        m_to->setEnabled(false);
    }
    // Comes after the value type check, so a power factor's lower end stays editable whatever its
    // value type.
    if (IsPowerFactor()) {
        m_unit->setEnabled(false);
        m_to->setEnabled(false);
        m_from->setEnabled(true);
    }
}

VkRange& DlgIndicatorProperties::GetRange(VkRange& out) const
{
    out = IsPowerFactor() ? ShownRangeFromPowerFactor(m_range) : m_range;
    return out;
}

void DlgIndicatorProperties::accept()
{
    m_range = VkRange(NumberOf(m_from), NumberOf(m_to));
    VkRange range;
    GetRange(range);
    // The range check wants the part of the id above its low 16 bits; 0x00120003 would give 0x12.
    const uint32_t code = VkResultValue(m_pElement->GetChnGroup()->GetID()).ID() >> 16;
    const RangeVerdict verdict = CheckShownRange(code, range);
    // Message id 0 means the range is accepted; otherwise the dialog stays open with the fields as
    // typed.
    if (verdict.messageId != 0) {
        AfxMessageBox(RangeMessage(verdict), MB_OK);
        return;
    }
    VkQuantity* quantity = m_pElement->GetChnGroup()->GetQuantity();
    const std::string chosen = plat::QStringToCp1252(m_unit->currentText());
    // Picking another unit does not convert the numbers; they are taken as typed, in the chosen
    // unit.
    m_pUnit = UnitByShortName(quantity, chosen);
    CDialog::accept();
}
