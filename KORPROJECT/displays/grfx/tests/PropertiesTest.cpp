/*
 * Checks the rules for a shown value range, first in CheckShownRange alone and then through the
 * properties dialog. The fixture loads one element each for power factor, harmonics, energy and
 * voltage, since the dialog treats their ranges differently. Tests fill the dialog by control id:
 * 1014 is the lower limit, 1015 the upper and 1016 the unit. As exec blocks until the dialog
 * closes, the steps to take inside it are handed to WhenModal beforehand.
 */
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/DlgIndicatorProperties.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/RangeCheck.h"
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/quantity/VkQuantity.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace grfx::testing {
namespace {

TEST(RangeCheckTest, LimitsByResultValueType)
{
    struct Case {
        uint32_t type;
        VkRange range;
        uint32_t message;
        double lower, upper;
    };
    // Type 406 passes with ranges symmetric about zero up to -1 to 1; -0.5 to 0 and anything wider
    // give 8044, and 1406 is answered alike. Types 500 and 502 need at least 0.001, type 511 at
    // least 0.0001, and 400 and 413 allow -9999 to 9999. The energy types 440 and 442 pass even
    // with equal or huge limits. Limits count as equal when they differ by less than the double
    // epsilon, about 2.22e-16, which lies between the last two cases.
    const Case cases[] = {
        {406, VkRange(-0.2, 0.2), 0, 0, 0},           {406, VkRange(0, 0), 8045, 0, 0},
        {406, VkRange(-1.2, 1.2), 8044, 0, 0},        {1406, VkRange(0.5, 1.5), 8044, 0, 0},
        {406, VkRange(-1, 1), 0, 0, 0},               {406, VkRange(-0.5, 0), 8044, 0, 0},
        {500, VkRange(0, 10), 8062, 0.001, 9999},     {502, VkRange(0.001, 9999), 0, 0, 0},
        {511, VkRange(0.0001, 5), 0, 0, 0},           {511, VkRange(0.00005, 5), 8062, 0.0001, 9999},
        {413, VkRange(100, 100), 8045, 0, 0},         {413, VkRange(-10000, 0), 8062, -9999, 9999},
        {400, VkRange(0, 10000), 8062, -9999, 9999},  {440, VkRange(5, 5), 0, 0, 0},
        {442, VkRange(-1e6, 1e6), 0, 0, 0},           {400, VkRange(0, 2.3e-16), 0, 0, 0},
        {400, VkRange(0, 2.2e-16), 8045, 0, 0},
    };
    for (const Case& c : cases) {
        const RangeVerdict verdict = CheckShownRange(c.type, c.range);
        EXPECT_EQ(verdict.messageId, c.message) << c.type << " " << c.range.Min() << " " << c.range.Max();
        // Just this message quotes limits, so the zeros in the other rows are fillers and are not
        // compared.
        if (c.message == 8062) {
            EXPECT_EQ(verdict.lower, c.lower) << c.type;
            EXPECT_EQ(verdict.upper, c.upper) << c.type;
        }
    }
    EXPECT_EQ(RangeMessage(CheckShownRange(500, VkRange(0, 10))),
              "Der gew\xE4hlte Anzeigebereich ist zu gro\xDF (Minimalwert >= 0.001, Maximalwert <= 9999).\n"
              " W\xE4hlen Sie gegebenenfalls eine andere Einheit.");
}

class PropertiesTest : public DisplayTest {
protected:
    PropertiesTest()
    {
        // The order of these entries is the order of the enum below, whose values serve as element
        // indexes; change both together.
        tmp.Write("DEV1.lay",
                  LayoutText("4", {{"0,0,160,320", "1", std::to_string(ChannelId(406, 0)), "-0.5", "0.5", "-", "1"},
                                   {"0,0,160,320", "1", std::to_string(ChannelId(500, 1)), "0.", "10.", "%", "3"},
                                   {"0,0,160,320", "1", std::to_string(ChannelId(440, 0)), "0.", "1000.", "Wh", "5"},
                                   {"0,0,160,320", "1", "26214400", "0.", "230.", "V", "1"}}));
        dialog = std::make_unique<GrfxDlg>(&devices, OneDevice(), false, nullptr, layout);
    }
    GrfxElem* Element(size_t i) { return dialog->Elements().at(i).get(); }

    std::unique_ptr<GrfxDlg> dialog;
};

enum { kPowerFactor, kHarmonics, kEnergy, kVoltage };

// Opening state: texts, enabled controls, chosen unit.
TEST_F(PropertiesTest, OpeningShowsTheRangeInTheDialogsForm)
{
    struct Case {
        size_t element;
        std::string from, to;
        bool fromOn, toOn, unitOn;
        std::string unit;
    };
    // The power factor is stored as -0.5 to 0.5 but shown as 0.5 to 1: the lower field is 1 minus
    // the stored maximum, and the upper field is fixed at 1. An energy counter has both limits
    // locked and leaves just the unit to choose.
    const Case cases[] = {{kPowerFactor, "0.5", "1", true, false, false, "-"},
                          {kHarmonics, "0", "10", true, true, true, "%"},
                          {kEnergy, "0", "1000", false, false, true, "Wh"},
                          {kVoltage, "0", "230", true, true, true, "V"}};
    for (const Case& c : cases) {
        DlgIndicatorProperties properties(Element(c.element));
        auto* from = In<QLineEdit>(&properties, 1014);
        auto* to = In<QLineEdit>(&properties, 1015);
        auto* unit = In<QComboBox>(&properties, 1016);
        EXPECT_EQ(from->text().toStdString(), c.from) << c.element;
        EXPECT_EQ(to->text().toStdString(), c.to) << c.element;
        EXPECT_EQ(from->isEnabled(), c.fromOn) << c.element;
        EXPECT_EQ(to->isEnabled(), c.toOn) << c.element;
        EXPECT_EQ(unit->isEnabled(), c.unitOn) << c.element;
        EXPECT_EQ(plat::QStringToCp1252(unit->currentText()), c.unit) << c.element;
    }
}

// OK with the texts as typed: a refusal keeps the dialog open with its message.
TEST_F(PropertiesTest, OkAcceptsOrRefusesTheTypedRange)
{
    struct Case {
        size_t element;
        std::string from, to;
        std::optional<VkRange> accepted;
        std::string message;
    };
    // A typed power factor of 0.8 becomes 1 - 0.8 = 0.2 to either side, 1 gives the empty range 0
    // to 0, and -0.2 gives 1.2, which is too wide. Numbers are read from the start of the text: "
    // 12.5kV" is 12.5, while "abc" and "x1" both read as 0 and are refused as equal limits.
    const Case cases[] = {
        {kPowerFactor, "0.8", "1", VkRange(-0.2, 0.2), ""},
        {kPowerFactor, "1", "1", std::nullopt, "Minimal- und Maximalwert m\xFCssen unterschiedlich sein!"},
        {kPowerFactor, "-0.2", "1", std::nullopt,
         "Die Eingabe des Minimal- und/oder Maximalwertes ist nicht korrekt!"},
        {kHarmonics, "0", "10", std::nullopt, "0.001, Maximalwert <= 9999"},
        {kHarmonics, "0.001", "9999", VkRange(0.001, 9999), ""},
        {kVoltage, "abc", "x1", std::nullopt, "Minimal- und Maximalwert m\xFCssen unterschiedlich sein!"},
        {kVoltage, "-10000", "0", std::nullopt, "-9999, Maximalwert <= 9999"},
        {kVoltage, " 12.5kV", "100", VkRange(12.5, 100), ""},
    };
    for (const Case& c : cases) {
        const size_t before = boxes.Boxes().size();
        DlgIndicatorProperties properties(Element(c.element));
        bool stayedOpen = false;
        // Set up before exec, which does not return until the dialog is closed.
        WhenModal([&](QWidget* shown) {
            In<QLineEdit>(shown, 1014)->setText(QString::fromStdString(c.from));
            In<QLineEdit>(shown, 1015)->setText(QString::fromStdString(c.to));
            In<QPushButton>(shown, IDOK)->click();
            // Visibility is noted before Cancel is pressed. After a refusal that Cancel is what
            // ends exec; without it the test would hang.
            stayedOpen = shown->isVisible();
            if (stayedOpen) In<QPushButton>(shown, IDCANCEL)->click();
        });
        const int result = properties.exec();
        EXPECT_EQ(result == QDialog::Accepted, c.accepted.has_value()) << c.from;
        EXPECT_EQ(stayedOpen, !c.accepted.has_value()) << c.from;
        if (c.accepted) {
            VkRange range;
            properties.GetRange(range);
            // Compared with a tolerance because 1 - 0.8 is not exactly 0.2 in doubles.
            EXPECT_NEAR(range.Min(), c.accepted->Min(), 1e-12) << c.from;
            EXPECT_NEAR(range.Max(), c.accepted->Max(), 1e-12) << c.from;
            EXPECT_EQ(boxes.Boxes().size(), before) << c.from;
        } else {
            // Must stop the test on failure, as back() below needs a box to exist.
            ASSERT_EQ(boxes.Boxes().size(), before + 1) << c.from;
            EXPECT_NE(boxes.Boxes().back().text.find(c.message), std::string::npos) << boxes.Boxes().back().text;
        }
    }
}

TEST_F(PropertiesTest, AnEnergyCounterChangesOnlyItsUnit)
{
    DlgIndicatorProperties properties(Element(kEnergy));
    WhenModal([](QWidget* shown) {
        // Entry 1 of the energy unit list is kWh.
        In<QComboBox>(shown, 1016)->setCurrentIndex(1);
        In<QPushButton>(shown, IDOK)->click();
    });
    ASSERT_EQ(properties.exec(), QDialog::Accepted);
    VkRange range;
    // The limits are not converted along with the unit: 0 to 1000 in Wh stays 0 to 1000 in kWh.
    EXPECT_EQ(properties.GetRange(range), VkRange(0, 1000));
    ASSERT_NE(properties.GetUnit(), nullptr);
    EXPECT_EQ(properties.GetUnit()->GetShortName(), "kWh");
}

TEST_F(PropertiesTest, AUnitOfNoEntryOpensUnselectedAndGivesTheCurrentUnit)
{
    // A kiloampere unit is not in the voltage element's list, so the combo box has nothing to
    // select. The setter takes a non-const pointer, hence the cast.
    const RbUnit foreign("Kiloampere", "kA", 0.001, 0);
    Element(kVoltage)->GetProxy()->SetUnitPtr(const_cast<RbUnit*>(&foreign));
    DlgIndicatorProperties properties(Element(kVoltage));
    EXPECT_EQ(In<QComboBox>(&properties, 1016)->currentIndex(), -1);
    WhenModal([](QWidget* shown) { In<QPushButton>(shown, IDOK)->click(); });
    ASSERT_EQ(properties.exec(), QDialog::Accepted);
    ASSERT_NE(properties.GetUnit(), nullptr);
    // Compared by address: with no selection the dialog hands back the quantity's own current unit
    // object, not the foreign one set on the proxy.
    EXPECT_EQ(properties.GetUnit(), voltage->GetQuantity()->GetCurrentUnit());
    EXPECT_EQ(properties.GetUnit()->GetShortName(), "V");
}

}  // namespace
}  // namespace grfx::testing
