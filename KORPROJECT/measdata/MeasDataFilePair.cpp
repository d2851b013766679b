/*
 * Joins a dir file of device and channel records with a data file of value records used as a ring.
 * The last device record tells where the ring's newest data end; value reading starts there, runs
 * to the end of the file and goes on from the start up to the same place. A writer calls
 * OpenForAppend, then Append with the device before its values, then Close, which stores the data
 * end in that device record, and last CloseFiles. Reads, searches and appends share each file's
 * one position, so mixing them moves the place where the next one starts.
 */
#include "KORPROJECT/measdata/MeasDataFilePair.h"

#include "KORPROJECT/measdata/MeasDataStrings.h"
#include "KORPROJECT/measdata/MeasDataUi.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/text/Cp1252Utf8.h"

#include <algorithm>

namespace {

// Denies nothing to others, so a recording still being written can be read.
constexpr unsigned kReadFlags = CFile::modeRead | CFile::shareDenyNone;

VkTime StampOf(const MeasDataElem& element)
{
    return VkTime(element.Value().seconds, element.Value().milliseconds);
}

void SeekTo(CFile& file, uint32_t position) { file.Seek(int32_t(position), CFile::begin); }

// A position read from a file lies within it and within reach of a seek.
uint32_t Bounded(uint32_t position, const CFile& file)
{
    // An end of 5000 in a file of 3000 bytes becomes 3000; reading then meets the end at once and
    // takes the whole file from its start.
    return std::min({position, file.GetLength(), kMeasLargestPosition});
}

}  // namespace

// Either file of the pair may be chosen: "T1DATA.kqv" gives "T1DIR.kqv" as its partner and the
// other way round. The match is case-sensitive, and a path with neither name gives nothing.
std::optional<MeasDataPairNames> PairNames(const std::string& path)
{
    static const std::string kData = "DATA.kqv";
    static const std::string kDir = "DIR.kqv";
    if (const size_t at = path.find(kData); at != std::string::npos)
        return MeasDataPairNames{path.substr(0, at) + kDir, path};
    if (const size_t at = path.find(kDir); at != std::string::npos)
        return MeasDataPairNames{path, path.substr(0, at) + kData};
    return std::nullopt;
}

MeasDataFilePair::MeasDataFilePair(std::unique_ptr<CMeasDataFile> dirFile, std::unique_ptr<CMeasDataFile> dataFile)
    : m_dirFile(std::move(dirFile)), m_dataFile(std::move(dataFile))
{
}

// Writes no data end; without Close the device record keeps the one it was appended with.
MeasDataFilePair::~MeasDataFilePair()
{
    m_dirFile.reset();
    m_dataFile.reset();
}

bool MeasDataFilePair::OpenByDialog(MeasDataUi& ui, const std::string& folder)
{
    const std::optional<std::string> path = ui.ChooseFile(measdata::LoadString(measdata::kStrFileFilter), folder);
    if (!path)
        return false;
    const std::optional<MeasDataPairNames> names = PairNames(*path);
    // A cancelled dialog and a file name of neither kind both end without a message; only a failed
    // open shows one.
    if (!names)
        return false;
    try {
        OpenForReading(*names);
    } catch (const CFileException& error) {
        AfxMessageBox(measdata::FormatString(measdata::kStrCannotOpenFile, plat::Utf8ToCp1252(error.m_strFileName)),
                      MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    return true;
}

void MeasDataFilePair::OpenForReading(const MeasDataPairNames& names)
{
    m_dataFile = std::make_unique<CMeasDataFile>(names.data.c_str(), kReadFlags, kMeasNoSizeLimit);
    m_dirFile = std::make_unique<CMeasDataFile>(names.dir.c_str(), kReadFlags, kMeasNoSizeLimit);
}

// Puts both files where a new recording goes on: the data file behind the newest data, the dir
// file at its end. Without a device record the data file stays where it is.
void MeasDataFilePair::OpenForAppend()
{
    MeasDataElem device;
    if (m_dataFile && FindLast(kMeasTagDevice, device)) {
        // Device records before version 2 hold no data end, so the end of the file serves.
        uint32_t position = m_dataFile->GetLength();
        if (device.Device().version >= 2)
            position = device.Device().dataEnd == kMeasDataEndOpen ? AppendPositionAfterOpenRecording()
                                                                   : device.Device().dataEnd;
        m_readEnd = Bounded(position, *m_dataFile);
        SeekTo(*m_dataFile, m_readEnd);
    }
    if (m_dirFile)
        m_dirFile->SeekToEnd();
}

// A recording killed before its close left no data end. Before the new
// writer's wrap point the ring has not wrapped yet: go on behind the last whole
// record. Else behind the newest value, so the records after the position stay
// the older ones.
uint32_t MeasDataFilePair::AppendPositionAfterOpenRecording()
{
    CMeasDataFile& data = *m_dataFile;
    // With a size limit of 1000, a file of 700 bytes counts as not wrapped and one of 950 as
    // wrapped.
    const bool belowWrapPoint = !data.WrapsAt(data.GetLength());
    data.SeekToBegin();
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    uint32_t endOfLastRecord = 0;
    uint32_t endOfNewestValue = 0;
    VkTime newest(0, 0);
    while (data.ReadElem(tag, element)) {
        endOfLastRecord = data.GetPosition();
        // Of equal stamps the later record wins, so the position falls behind all of a run with
        // the same time.
        if (tag == kMeasTagValue && StampOf(element) >= newest) {
            newest = StampOf(element);
            endOfNewestValue = endOfLastRecord;
        }
    }
    return belowWrapPoint ? endOfLastRecord : endOfNewestValue;
}

bool MeasDataFilePair::Append(MeasDataElem& element)
{
    switch (element.GetType()) {
    case kMeasTagDevice:
        if (!m_dirFile)
            return false;
        // Taken before the write, because Close comes back to this place to complete the record.
        m_devicePosition = m_dirFile->GetPosition();
        return m_dirFile->WriteElem(element);
    case kMeasTagChannel: return m_dirFile && m_dirFile->WriteElem(element);
    case kMeasTagValue: return m_dataFile && m_dataFile->WriteElem(element);
    default: return false;
    }
}

bool MeasDataFilePair::Append(std::span<const MeasDataElem> values)
{
    const auto isValue = [](const MeasDataElem& element) { return element.GetType() == kMeasTagValue; };
    // All elements are checked before the first is written, so one of another kind keeps the whole
    // block out. An empty block succeeds without a write.
    return m_dataFile && std::all_of(values.begin(), values.end(), isValue) && m_dataFile->WriteElems(values);
}

// Stores the data end in the device record appended last; the files stay open. Needs a device
// appended through this object, since m_devicePosition is set there.
void MeasDataFilePair::Close()
{
    if (!m_dirFile || !m_dataFile)
        return;
    SeekTo(*m_dirFile, m_devicePosition);
    std::unique_ptr<MeasDataElem> device;
    uint8_t tag = kMeasTagNone;
    if (m_dirFile->ReadNewElem(tag, device) && tag == kMeasTagDevice) {
        // The place where the next value would go: in a wrapped ring the records behind it are the
        // oldest.
        device->Device().dataEnd = m_dataFile->GetPosition();
        SeekTo(*m_dirFile, m_devicePosition);
        // Overwrites the record in place. Afterwards the dir file stands behind this record, which
        // need not be its end.
        m_dirFile->WriteElem(*device);
    }
}

void MeasDataFilePair::CloseFiles()
{
    for (std::unique_ptr<CMeasDataFile>* file : {&m_dirFile, &m_dataFile}) {
        if (!*file)
            continue;
        (*file)->Flush();
        (*file)->Close();
        file->reset();
    }
}

// True only says that the tag belongs to one of the files; the pointer given may still be null.
bool MeasDataFilePair::GetFile(uint8_t tag, CMeasDataFile*& file)
{
    if (tag == kMeasTagDevice || tag == kMeasTagChannel) {
        file = m_dirFile.get();
        return true;
    }
    if (tag == kMeasTagValue) {
        file = m_dataFile.get();
        return true;
    }
    return false;
}

// Gives the versions with a unique_ptr their result: a new element on success, null on failure.
// The casts at the callers pick the overload that fills an existing element.
bool MeasDataFilePair::Allocating(ReadFn read, uint8_t tag, std::unique_ptr<MeasDataElem>& element)
{
    element = std::make_unique<MeasDataElem>();
    if ((this->*read)(tag, *element))
        return true;
    element.reset();
    return false;
}

// Skips records of other kinds for good, so channels passed while looking for a device are not
// found by a later ReadNext.
bool MeasDataFilePair::ReadDirUntil(uint8_t tag, MeasDataElem& element)
{
    uint8_t read = kMeasTagNone;
    while (m_dirFile->ReadElem(read, element))
        if (read == tag)
            return true;
    return false;
}

// Gives the place where value reading both starts and stops. For a recording still open it is the
// start of the oldest value, found by a scan of the whole data file.
uint32_t MeasDataFilePair::ValueReadEnd(const MeasDataElem& device)
{
    uint32_t end = m_dataFile->GetLength();
    if (device.Device().version >= 2)
        end = device.Device().dataEnd == kMeasDataEndOpen ? FindOldestValue() : device.Device().dataEnd;
    return Bounded(end, *m_dataFile);
}

bool MeasDataFilePair::ReadFirst(uint8_t tag, MeasDataElem& element)
{
    if (tag == kMeasTagDevice || tag == kMeasTagChannel) {
        if (!m_dirFile)
            return false;
        m_dirFile->SeekToBegin();
        return ReadDirUntil(tag, element);
    }
    if (tag != kMeasTagValue || !m_dirFile || !m_dataFile)
        return false;
    m_wrapped = false;
    // FindLast reads the dir file to its end; the position is put back so that a caller going
    // through devices or channels can go on.
    const uint32_t dirPosition = m_dirFile->GetPosition();
    MeasDataElem device;
    if (!FindLast(kMeasTagDevice, device))
        return false;
    m_readEnd = ValueReadEnd(device);
    // With a data end of 400 in a file of 1000 bytes, 400 to 1000 is read first, then 0 to 400.
    // With a data end of 1000 the first read fails at the end and everything comes from the start.
    SeekTo(*m_dataFile, m_readEnd);
    SeekTo(*m_dirFile, dirPosition);
    return ReadValue(element);
}

bool MeasDataFilePair::ReadNext(uint8_t tag, MeasDataElem& element)
{
    if (tag == kMeasTagDevice || tag == kMeasTagChannel)
        return m_dirFile && ReadDirUntil(tag, element);
    if (tag != kMeasTagValue || !m_dataFile)
        return false;
    // Checked only after the wrap, since before it each position is at or behind the read end
    // anyway.
    if (m_wrapped && m_dataFile->GetPosition() >= m_readEnd)
        return false;
    return ReadValue(element);
}

// Reads on to the end of the file, then once from its start up to the read
// end. Nothing is read after the wrap when the read end is the start.
bool MeasDataFilePair::ReadValue(MeasDataElem& element)
{
    uint8_t tag = kMeasTagNone;
    if (m_dataFile->ReadElem(tag, element))
        return tag == kMeasTagValue;
    if (m_wrapped)
        return false;
    m_wrapped = true;
    m_dataFile->SeekToBegin();
    // A read end of 0 means that the first pass began at the start and has read everything.
    if (m_readEnd == 0)
        return false;
    return m_dataFile->ReadElem(tag, element) && tag == kMeasTagValue;
}

bool MeasDataFilePair::ReadFirst(uint8_t tag, std::unique_ptr<MeasDataElem>& element)
{
    return Allocating(static_cast<ReadFn>(&MeasDataFilePair::ReadFirst), tag, element);
}

bool MeasDataFilePair::ReadNext(uint8_t tag, std::unique_ptr<MeasDataElem>& element)
{
    return Allocating(static_cast<ReadFn>(&MeasDataFilePair::ReadNext), tag, element);
}

bool MeasDataFilePair::FindLast(uint8_t tag, std::unique_ptr<MeasDataElem>& element)
{
    return Allocating(static_cast<ReadFn>(&MeasDataFilePair::FindLast), tag, element);
}

// Reads the whole file and keeps the last match. The element stays untouched without one, and the
// file is left where reading stopped.
bool MeasDataFilePair::FindLast(uint8_t tag, MeasDataElem& element)
{
    CMeasDataFile* file = nullptr;
    if (!GetFile(tag, file) || !file)
        return false;
    file->SeekToBegin();
    MeasDataElem read;
    uint8_t readTag = kMeasTagNone;
    bool found = false;
    while (file->ReadElem(readTag, read)) {
        if (readTag == tag) {
            element = read;
            found = true;
        }
    }
    return found;
}

// Gives the start of the oldest value record, or 0 without one, and keeps the position.
uint32_t MeasDataFilePair::FindOldestValue()
{
    if (!m_dataFile)
        return 0;
    const uint32_t position = m_dataFile->GetPosition();
    m_dataFile->SeekToBegin();
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    VkTime oldest(0xFFFFFFFF, 0xFFFF);
    uint32_t oldestStart = 0;
    while (m_dataFile->ReadElem(tag, element)) {
        // Of equal stamps the first in the file stays.
        if (tag == kMeasTagValue && StampOf(element) < oldest) {
            oldest = StampOf(element);
            // The position is already behind the record, so its size is taken off again.
            oldestStart = m_dataFile->GetPosition() - kMeasValueRecordSize;
        }
    }
    SeekTo(*m_dataFile, position);
    return oldestStart;
}

uint32_t MeasDataFilePair::GetChannelCount() { return m_dirFile ? m_dirFile->CountChannels() : 0; }

// Scans from the data file's present position, so after a ReadFirst or ReadNext for values only
// the rest up to the end of the file is counted.
uint32_t MeasDataFilePair::GetTimeRange(VkTime& first, VkTime& last)
{
    return m_dataFile ? m_dataFile->ScanTimeRange(first, last) : 0;
}

std::string MeasDataFilePair::GetFileName() const
{
    return m_dataFile ? m_dataFile->GetFileName() : std::string("NO DATA FILE");
}

std::string MeasDataFilePair::GetDataPath() const { return m_dataFile ? m_dataFile->GetFilePath() : std::string(); }
