/*
 * Shared helpers of the display tests: they run the event loop, work modal dialogs, write and
 * split layout text, and build the fixture's devices and device lists. The lists are handed out as
 * plain pointers but belong to the fixture.
 */
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace grfx::testing {

bool ProcessUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // handling events.
    while (!condition()) {
        if (clock.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void WhenModal(std::function<void(QWidget*)> steps)
{
    // The timer fires in the next event loop to run, which is the one inside the dialog's exec.
    // The steps are copied because the caller may have returned by then.
    QTimer::singleShot(0, [steps] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        steps(dialog);
    });
}

std::string LayoutText(const std::string& count, const std::vector<LayoutEntry>& entries)
{
    // The count is written as given and not taken from the entries.
    std::string text = "[Indicators]\r\nNbOfIndicators=" + count + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const LayoutEntry& e = entries[i];
        text += "[DsplElemProxy" + std::to_string(i) + "]\r\nRect=" + e.rect + "\r\ndevID=" + e.devId +
                "\r\nchnID=" + e.chnId + "\r\nShowRangeMin=" + e.min + "\r\nShowRangeMax=" + e.max +
                "\r\nUnit=" + e.unit + "\r\nDisplayType=" + e.displayType + "\r\n";
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        // A last line without an end is kept; a final CR LF adds no empty line.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

DisplayTest::DisplayTest()
{
    // As the first device it gets id 1, which OneDevice relies on.
    device = devices.Add("Netz");
    voltage = device->AddGroup(VoltageL1());
    harmonics = device->AddGroup(VoltageHarmonics());
    energy = device->AddGroup(ActiveEnergy());
    powerFactor = device->AddGroup(PowerFactorL1());
}

VkDeviceList* DisplayTest::OneDevice()
{
    auto list = std::make_unique<VkDeviceList>();
    list->Add(new VkDeviceInfo{0, 1});
    m_lists.push_back(std::move(list));
    return m_lists.back().get();
}

VkDeviceList* DisplayTest::AllDevices()
{
    auto list = std::make_unique<VkDeviceList>();
    VkDevice* each = nullptr;
    uint32_t id = 0;
    for (devices.GetFirstDevice(each, id); each; devices.GetNextDevice(each, id)) list->Add(new VkDeviceInfo{0, id});
    m_lists.push_back(std::move(list));
    return m_lists.back().get();
}

}  // namespace grfx::testing
