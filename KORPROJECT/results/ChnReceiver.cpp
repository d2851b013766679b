/*
 * Turns each update of a channel into a value record, for the delivery's list if there is one,
 * else straight for the file pair. SetDataSave and OnUpdateReceived share one lock, so the channel
 * record precedes the receiver's values.
 */
#include "KORPROJECT/results/ChnReceiver.h"

#include "KORPROJECT/measdata/MeasDataElem.h"
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/results/DeliveryValues.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/update/RbUpdateGenerator.h"

// The channel must not be null and must outlive the receiver, which keeps the bare pointer.
ChnReceiver::ChnReceiver(VkChannel* channel) : RbUpdateReceiver(1), m_channel(channel)
{
    AttachTo(channel->GetUpdSnd());
}

ChnReceiver::~ChnReceiver()
{
    Detach();
}

// On without a pair writes nothing, even when a delivery is given.
void ChnReceiver::SetDataSave(int on, MeasDataFilePair* pair, DeliveryValues* delivery)
{
    const std::lock_guard lock(m_mutex);
    m_pair = pair;
    m_delivery = on ? delivery : nullptr;
    m_dataSave = on;
    if (!on || !pair)
        return;
    MeasDataElem element(kMeasTagChannel);
    const uint32_t id = m_channel->GetID();
    MDChannelData& body = element.Channel();
    // Id 0x01900002 gives type 400 and index 2.
    body.type = static_cast<uint16_t>(id >> 16);
    body.index = static_cast<uint8_t>(id & 0xFF);
    body.averageTime = static_cast<uint32_t>(m_channel->GetAverageTime());
    pair->Append(element);
}

void ChnReceiver::OnUpdateReceived(int /*code*/)
{
    const std::lock_guard lock(m_mutex);
    if (m_dataSave && m_pair)
        WriteValue();
}

// Call with m_mutex held. The value is fetched once, so number and time belong together.
void ChnReceiver::WriteValue()
{
    MeasDataElem element(kMeasTagValue);
    const VkValue value = m_channel->GetData();
    const VkTime& time = value.GetTimestamp();
    MDValueData& body = element.Value();
    const uint32_t id = m_channel->GetID();
    body.type = static_cast<uint16_t>(id >> 16);
    body.index = static_cast<uint8_t>(id & 0xFF);
    body.value = static_cast<double>(value.GetValue());
    body.seconds = time.GetStdTimeSec();
    body.milliseconds = time.GetStdTimeMSec();
    if (m_delivery)
        m_delivery->Add(element);
    else
        m_pair->Append(element);
}
