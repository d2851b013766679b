/*
 * Writes one text section per channel and limits memory by collecting only so many channels in a
 * pass. The caller feeds the records of the recording through Write, asks LimitReached, and then
 * calls WriteSections; if the limit was reached, it feeds the recording again. LimitReached has to
 * be asked first because WriteSections resets it. Close does not write collected lists, so
 * WriteSections must run before it.
 */
#include "KORPROJECT/measdata/ExportDataPQ.h"

#include "KORPROJECT/measdata/ExportColumns.h"
#include "KORPROJECT/measdata/ExportFormat.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/result/VkResultValue.h"

#include <atomic>

namespace {

constexpr uint32_t kListLimit = 5000;
constexpr uint16_t kFirstEventType = 1000;

std::atomic<uint32_t> g_listLimit{kListLimit};

// Anything that is not a channel record is read as a value record, so Write filters out other
// kinds first. Type 400 with index 1 gives 400 * 65536 + 1 = 26214401.
uint32_t IdOf(const MeasDataElem& record)
{
    if (record.GetType() == kMeasTagChannel)
        return measdata::ChannelId(record.Channel().type, record.Channel().index);
    return measdata::ChannelId(record.Value().type, record.Value().index);
}

// Day.month.year hour:minute:second in UTC, fixed separators: the document
// keeps none of its own.
std::string StampText(const MDValueData& value)
{
    const VkTime stamp(value.seconds, value.milliseconds);
    // The type comes from the value, because this writer serves many types and its own type is 0.
    const bool withMilliseconds = value.type == 1400 || value.type == 1401;
    return measdata::DateText(stamp, ".") + " " +
           (withMilliseconds ? measdata::TimeTextWithMilliseconds(stamp, ":", ".") : measdata::TimeText(stamp, ":"));
}

}  // namespace

ExportDataPQ::ExportDataPQ(std::string path, ExportProgress* progress)
    : ExportData(std::move(path), 0, progress), m_listLimit(g_listLimit)
{
}

// Affects only writers constructed afterwards, as each copies the limit in its constructor.
void ExportDataPQ::SetListLimit(uint32_t limit) { g_listLimit = limit; }

void ExportDataPQ::Close()
{
    m_doneChannels.clear();
    ExportData::Close();
}

void ExportDataPQ::Write(std::unique_ptr<MeasDataElem> record)
{
    if (record->GetType() == kMeasTagDevice) {
        m_device = std::move(record);
        return;
    }
    if (record->GetType() != kMeasTagChannel && record->GetType() != kMeasTagValue)
        return;
    const uint32_t id = IdOf(*record);
    // A channel that already has a list goes on collecting after the limit is reached, so its
    // section is complete within one pass.
    if (const auto list = m_lists.find(id); list != m_lists.end()) {
        list->second.push_back(std::move(record));
        return;
    }
    if (m_doneChannels.count(id))
        return;  // written in an earlier pass
    // With a limit of 5000, the list made at size 5000 is still accepted, which gives 5001; the
    // next new channel sets the flag, and no further list is started in this pass.
    if (!m_limitReached && m_lists.size() <= m_listLimit)
        m_lists[id].push_back(std::move(record));
    else
        m_limitReached = true;
}

void ExportDataPQ::WriteSections()
{
    // The map order sorts the sections of a pass by type, then by index.
    for (auto& [id, list] : m_lists) {
        WriteSection(id, list);
        CountProgress();
    }
    m_lists.clear();
    m_limitReached = false;
}

// Values of a channel without a channel record, and channels without a
// section name, get no section.
void ExportDataPQ::WriteSection(uint32_t id, List& list)
{
    // Marked even if no section follows, otherwise a further pass would collect the channel again.
    m_doneChannels.insert(id);
    bool hasChannel = false;
    for (const auto& record : list)
        hasChannel = hasChannel || record->GetType() == kMeasTagChannel;
    const std::string name = VkResultValue(id).GetStrChar(3);
    if (!hasChannel || name.empty())
        return;
    // Undoes ChannelId: 26214401 >> 16 is 400.
    const auto type = uint16_t(id >> 16);
    const bool event = type >= kFirstEventType;
    WriteText("\n\n[" + name + "]\n");
    WriteText(event ? "ContainsEvents = 1\n\n" : "ContainsEvents = 0\n\n");
    // Needs the device record to have arrived before WriteSections; without it the nominal value
    // is left out.
    if (m_device)
        WriteNominalValue(type);
    std::string lines;
    for (const auto& record : list) {
        if (record->GetType() == kMeasTagChannel && !event)
            lines += "AvgTime = " + CNumString(int32_t(record->Channel().averageTime), false) + "\n";
        else if (record->GetType() == kMeasTagValue)
            lines += StampText(record->Value()) + "\t" + measdata::StoredValueText(record->Value().value, ".") + "\n";
    }
    WriteText(lines);
}

void ExportDataPQ::WriteNominalValue(uint16_t type)
{
    const MDDeviceData& device = m_device->Device();
    switch (type) {
    case 400:
    case 1400: WriteText("NominalValue = " + CNumString(device.nominalVoltage, false) + " V\n\n"); break;
    case 402:
    case 1402:
        WriteText("NominalValue = " + CNumString(int32_t(device.nominalFrequency), false) + " Hz\n\n");
        break;
    case 410:
    case 1410: WriteText("NominalValue = " + CNumString(int32_t(100), false) + " %\n\n"); break;
    default: break;
    }
}
