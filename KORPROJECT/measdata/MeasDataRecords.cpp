/*
 * Turns device, channel and value records into the packed bytes of the measurement files and back.
 * Write collects the body through the virtual AppendTo and hands it to the file in one call; Read
 * takes the fields from the file's position in the same order. Channel and value bodies travel as
 * one block, while the version and name length of a device body decide how much follows.
 */
#include "KORPROJECT/measdata/MeasDataRecords.h"

#include "PLATFORM/files/File.h"

#include <cstring>

ZEB_IMPLEMENT_DYNAMIC(MeasDataElemBase, CObject)
ZEB_IMPLEMENT_DYNAMIC(MDValue, MeasDataElemBase)

namespace {

// Fields of the packed records may be misaligned: they travel by value and
// by address, never as a reference.
template <typename Field>
void AppendField(std::string& bytes, Field field)
{
    bytes.append(reinterpret_cast<const char*>(&field), sizeof field);
}

// A field read short fails the record.
template <typename Field>
bool ReadField(CFile& file, Field* field)
{
    // The target is filled only after a full read, so a short one leaves it as it was.
    Field read{};
    if (file.Read(&read, sizeof read) != sizeof read)
        return false;
    std::memcpy(field, &read, sizeof read);
    return true;
}

}  // namespace

bool MeasDataElemBase::Write(CFile& file) const
{
    std::string bytes;
    const bool valid = AppendTo(bytes);
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return valid;
}

bool MDDevice::AppendTo(std::string& bytes) const
{
    // A name of 5 characters makes 2 + 2 + 2 + 5 + 8 + 4 = 23 bytes, and version 2 adds 8 for the
    // data range.
    if (m_data.version >= 1) {
        AppendField(bytes, m_data.version);
        AppendField(bytes, m_data.deviceNumber);
        // The same length is stored and used for the cut, so Read finds the next field right
        // behind the name.
        const auto nameLength = static_cast<uint16_t>(m_name.size());
        AppendField(bytes, nameLength);
        bytes.append(m_name, 0, nameLength);
        AppendField(bytes, m_data.nominalVoltage);
        AppendField(bytes, m_data.nominalFrequency);
    }
    if (m_data.version >= 2) {
        AppendField(bytes, m_data.dataStart);
        AppendField(bytes, m_data.dataEnd);
    }
    return m_data.version == 1 || m_data.version == 2;
}

bool MDDevice::Read(CFile& file)
{
    MDDeviceData& d = m_data;
    if (!ReadField(file, &d.version))
        return false;
    if (d.version >= 1) {
        if (!ReadField(file, &d.deviceNumber) || !ReadField(file, &d.nameLength))
            return false;
        std::string name(d.nameLength, '\0');
        if (file.Read(name.data(), d.nameLength) != d.nameLength)
            return false;
        m_name = std::move(name);
        if (!ReadField(file, &d.nominalVoltage) || !ReadField(file, &d.nominalFrequency))
            return false;
    }
    if (d.version >= 2 && (!ReadField(file, &d.dataStart) || !ReadField(file, &d.dataEnd)))
        return false;
    // A higher version is read as far as version 2 goes, then refused.
    return d.version == 1 || d.version == 2;
}

bool MDChannel::AppendTo(std::string& bytes) const
{
    AppendField(bytes, m_data);
    return true;
}

bool MDChannel::Read(CFile& file) { return ReadField(file, &m_data); }

bool MDValue::AppendTo(std::string& bytes) const
{
    AppendField(bytes, m_data);
    return true;
}

bool MDValue::Read(CFile& file) { return ReadField(file, &m_data); }
