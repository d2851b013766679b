/*
 * Drives the modal thresholds dialog from inside its own event loop. RunDialog queues the steps
 * and then blocks in EditThresholds until one of them clicks OK or Cancel; only after that can a
 * test look at the result and at what reached the procedure. Message boxes are recorded, so
 * refusals can be counted and their text compared.
 */
#include "ChildControls.h"
#include "Lib/ui/thresholds/ThresholdsDialog.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using korqdev::ThresholdsProcedure;

namespace {

using devtest::In;
using devtest::Leave;

// Runs `steps` inside the dialog once it is shown.
int RunDialog(ThresholdsProcedure& procedure, std::function<void(QWidget*)> steps)
{
    // The zero timer fires only once the dialog's event loop runs, which is why it is set before
    // the blocking call. The steps have to close the dialog, or EditThresholds does not return.
    QTimer::singleShot(0, [steps] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        steps(dialog);
    });
    return EditThresholds(procedure);
}

ThresholdsProcedure Voltage()
{
    ThresholdsProcedure procedure;
    procedure.quantity = 16;
    procedure.minimum = 10;
    procedure.maximum = 2000;
    procedure.location = "Spannung L1-N";
    procedure.showRows3To5 = 1;
    procedure.values = {"1500", "20", "30", "40", "50"};
    return procedure;
}

}  // namespace

TEST(ThresholdsDialogTest, RescalesChecksAndEndsWithOk)
{
    plat::testing::MessageBoxRecorder boxes;
    ThresholdsProcedure procedure = Voltage();
    const int result = RunDialog(procedure, [&](QWidget* dialog) {
        auto* units = In<QComboBox>(dialog, 11044);
        auto* edit = In<QLineEdit>(dialog, 11029);
        EXPECT_EQ(units->count(), 2);
        units->setCurrentIndex(1);
        EXPECT_EQ(edit->text(), "1.5");
        edit->setText("1,5");
        units->setCurrentIndex(0);
        EXPECT_EQ(edit->text(), "1500") << "a comma is read as the check reads it";
        units->setCurrentIndex(1);
        // 2,5 kV is 2500 in the base unit and exceeds the maximum of 2000. Setting the text checks
        // nothing by itself; the focus loss does, and it puts back 1.5.
        edit->setText("2,5");
        Leave(edit);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Falsche Eingabe!\n\tDer Wert muss im Bereich\n\t 0.010 und  2.000 kV liegen.");
        EXPECT_EQ(edit->text(), "1.5");

        // OK checks all five voltage rows: one bad row keeps the dialog open.
        In<QLineEdit>(dialog, 11038)->setText("1");
        In<QPushButton>(dialog, 1)->click();
        EXPECT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        // The 1 lies below the minimum of 10, so the row returns to its 50.
        EXPECT_EQ(In<QLineEdit>(dialog, 11038)->text(), "50");
        edit->setText("1,5");
        In<QPushButton>(dialog, 1)->click();
    });
    EXPECT_EQ(result, 1);
    // The text is kept as typed, comma included; the number comes from text and factor together:
    // 1.5 * 1000 = 1500.
    EXPECT_EQ(procedure.values[0], "1,5");
    EXPECT_EQ(procedure.factors[0], 1000);
    EXPECT_EQ(ThresholdsProcedure::BaseValue(procedure.values[0], procedure.factors[0]), 1500);
}

TEST(ThresholdsDialogTest, CancelAndHiddenRows)
{
    plat::testing::MessageBoxRecorder boxes;
    ThresholdsProcedure procedure = Voltage();
    procedure.quantity = 23;
    procedure.maximum = 100;
    procedure.showRows3To5 = 0;
    procedure.factors[1] = 10;
    const int result = RunDialog(procedure, [](QWidget* dialog) {
        for (int id : {11034, 11036, 11038, 11046, 11047, 11048, 11033, 11035, 11037})
            EXPECT_TRUE(In<QWidget>(dialog, id)->isHidden()) << id;
        EXPECT_FALSE(In<QWidget>(dialog, 11032)->isHidden());
        EXPECT_EQ(In<QComboBox>(dialog, 11045)->currentIndex(), -1) << "no unit of factor 10";
        EXPECT_EQ(In<QWidget>(dialog, 11028)->property("text").toString(), "Spannung L1-N");
        In<QLineEdit>(dialog, 11029)->setText("5");
        In<QPushButton>(dialog, 2)->click();
    });
    EXPECT_EQ(result, 0);
    // Cancel neither checks the rows nor copies them back, so the typed 5 is dropped without a
    // message.
    EXPECT_EQ(procedure.values[0], "1500");
    EXPECT_TRUE(boxes.Boxes().empty());
}
