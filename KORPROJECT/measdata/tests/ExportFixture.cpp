/*
 * Sets up and takes down the state the export tests share, and writes the two recordings they
 * export. The constructor pins the export separators and presets the fake dialogs to the DATA file
 * and 09:00 to 10:00, so a test that changes no answer exports straight away once a recording is
 * written. BoxTexts and CrLf bring results and expectations into a form that compares directly.
 */
#include "KORPROJECT/measdata/tests/ExportFixture.h"

#include "KORPROJECT/measdata/ExportSeparators.h"
#include "VASKO32/num/CNumString.h"

namespace measdata::testing {

// paths is built from tmp, which works because the class declares tmp first.
ExportFixture::ExportFixture() : paths(PathsIn(tmp.Path()))
{
    PinExportSeparators(".", ":", ",");
    ui.chosenFile = paths.data;
    ui.chosenPeriod = MeasDataUi::Period{Dec9(9, 0, 0), Dec9(10, 0, 0)};
}

ExportFixture::~ExportFixture()
{
    // The separators live outside the fixture object, so pinned ones would carry over into the
    // next test.
    UnpinExportSeparators();
    vasko32::SetSystemSeparators(".", ",");
}

void ExportFixture::WriteFixture()
{
    const std::vector<MeasDataElem> channels = {
        Channel(400, 0), Channel(400, 1), Channel(400, 2), Channel(1400, 0, 0), Channel(1400, 2, 0),
        Channel(1401, 0, 0), Channel(1401, 41, 0), Channel(420, 3, 7200), Channel(410, 0),
    };
    // Tests depend on the counts here: 17 records, of which the export writes 14. A value added or
    // dropped changes the range and the steps that ProgressWindow expects, besides the golden
    // files.
    const std::vector<MeasDataElem> values = {
        Value(400, 0, 1.0, Dec9(8, 59, 59)),  // before the period
        Value(400, 0, 230.5, Dec9(9, 47, 31)),
        Value(400, 1, 231.0, Dec9(9, 47, 31)),
        Value(400, 2, 229.75, Dec9(9, 47, 31)),
        Value(1400, 0, 250.5, Dec9(9, 47, 40, 125)),
        Value(1400, 2, 199.25, Dec9(9, 48, 0, 250)),
        Value(400, 0, 230.25, Dec9(9, 48, 31)),
        Value(400, 1, 231.0, Dec9(9, 48, 31)),
        Value(400, 2, 229.5, Dec9(9, 48, 31)),
        Value(1401, 41, 9.0, Dec9(9, 49, 0)),
        Value(400, 0, double(230.1f), Dec9(9, 49, 31)),  // a partial row; stored values are floats
        Value(400, 2, double(229.9f), Dec9(9, 49, 31)),
        Value(1400, 0, 252.0, Dec9(9, 50, 0, 500)),
        Value(1401, 0, 12.5, Dec9(9, 50, 0, 7)),
        Value(420, 3, double(0.85f), Dec9(9, 50, 0)),
        Value(410, 0, double(1.2f), Dec9(9, 50, 0)),
        Value(400, 0, 2.0, Dec9(10, 0, 1)),   // after the period
    };
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), channels, values);
}

void ExportFixture::WriteConformanceRecording()
{
    WriteRecording(paths, kMeasNoSizeLimit, false, Device("Q1"), {Channel(400, 0), Channel(400, 1), Channel(400, 2)},
                   {Value(400, 0, 230.5, Dec9(9, 47, 31)), Value(400, 1, 231.0, Dec9(9, 47, 31)),
                    Value(400, 2, 229.75, Dec9(9, 47, 31)), Value(400, 0, 230.25, Dec9(9, 48, 31)),
                    Value(400, 1, 231.0, Dec9(9, 48, 31)), Value(400, 2, 229.5, Dec9(9, 48, 31))});
}

std::vector<std::string> ExportFixture::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    return texts;
}

std::string CrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

}  // namespace measdata::testing
