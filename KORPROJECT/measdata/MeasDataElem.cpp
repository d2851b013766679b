/*
 * Holds one record of each kind and sends reading and writing to the one its tag selects. SetType
 * keeps m_type and m_selected in step, so the tag is changed through it alone.
 */
#include "KORPROJECT/measdata/MeasDataElem.h"

#include "PLATFORM/files/File.h"

ZEB_IMPLEMENT_DYNAMIC(MeasDataElem, MeasDataElemBase)

void MeasDataElem::SetType(uint8_t tag)
{
    m_type = tag;
    switch (tag) {
    case kMeasTagDevice: m_selected = &m_device; break;
    case kMeasTagChannel: m_selected = &m_channel; break;
    case kMeasTagValue: m_selected = &m_value; break;
    default: m_selected = nullptr; break;
    }
}

MeasDataElem& MeasDataElem::operator=(const MeasDataElem& other)
{
    if (this == &other)
        return *this;
    // Goes through SetType so that m_selected points into this object; a copied pointer would
    // point into the source.
    SetType(other.m_type);
    switch (m_type) {
    case kMeasTagDevice: {
        const MDDeviceData& from = other.Device();
        MDDeviceData& to = Device();
        to.version = from.version;
        // Only fields the version has are copied: from a version 1 source, dataStart and dataEnd
        // keep what they held here.
        if (from.version >= 1) {
            to.deviceNumber = from.deviceNumber;
            to.nameLength = from.nameLength;
            m_device.m_name = other.m_device.m_name;
            to.nominalVoltage = from.nominalVoltage;
            to.nominalFrequency = from.nominalFrequency;
        }
        if (from.version >= 2) {
            to.dataStart = from.dataStart;
            to.dataEnd = from.dataEnd;
        }
        break;
    }
    case kMeasTagChannel: Channel() = other.Channel(); break;
    case kMeasTagValue: Value() = other.Value(); break;
    default: break;
    }
    return *this;
}

bool MeasDataElem::AppendTo(std::string& bytes) const
{
    if (!m_selected)
        return false;
    bytes.push_back(static_cast<char>(m_type));
    // The tag is already in bytes when the body is refused.
    return m_selected->AppendTo(bytes);
}

bool MeasDataElem::Read(CFile& file)
{
    uint8_t tag = kMeasTagNone;
    if (file.Read(&tag, 1) != 1) {
        SetType(kMeasTagNone);
        return false;
    }
    // The tag stays set even if the body cannot be read, so GetType tells what was found.
    SetType(tag);
    return m_selected && m_selected->Read(file);
}
