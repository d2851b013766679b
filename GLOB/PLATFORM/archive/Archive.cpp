/*
 * Turns values and object graphs into little-endian bytes and back, over a memory buffer or a
 * descriptor. Values pass through Write or Read; with a descriptor, Flush empties the buffer when
 * storing and Refill fills it when loading. Classes and objects share one numbering that starts at
 * 1: storing counts it in m_nextStoreIndex and looks numbers up in two maps, loading uses the
 * position in m_loaded. Both sides must hand out numbers in the same order, a new class first,
 * then the object, then whatever its Serialize meets, or back references reach the wrong entry.
 */
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/files/NoSigPipeWrite.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Object reference tags.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
// For example, tag 0x8003 announces a new object of the class at index 3, while tag 0x0003 refers
// back to the object at index 3.
constexpr uint16_t kKnownClassFlag = 0x8000;  // plus the class index: a new object of that class
constexpr uint16_t kSmallIndexMask = 0x7FFF;
constexpr uint16_t kBigIndexTag = 0x7FFF;  // a 32-bit index follows
constexpr uint32_t kBigKnownClassFlag = 0x80000000;
constexpr uint32_t kMaxIndex = 0x7FFFFFFF;

// Count and string length escapes.
constexpr uint16_t kCountEscape = 0xFFFF;
constexpr uint8_t kByteLengthEscape = 0xFF;
constexpr uint16_t kWordLengthEscape = 0xFFFF;
constexpr uint16_t kWordLengthReserved = 0xFFFE;  // marks wide strings elsewhere; never ours

// Objects nest in Serialize calls; a malformed archive must not run the stack out.
constexpr unsigned kMaxDepth = 1000;
// Serves as the flush threshold, the size of a read and the step by which a loaded string grows.
constexpr size_t kBlockSize = 64 * 1024;

[[noreturn]] void Fail(CArchiveException::Cause cause, const std::string& what)
{
    throw CArchiveException(cause, what);
}

}  // namespace

// Counts how deep objects nest and keeps the schema of the one being loaded.
class CArchive::Nesting {
public:
    Nesting(CArchive& archive, uint16_t schema)
        : m_archive(archive), m_outerSchema(archive.m_objectSchema)
    {
        // Checked before anything changes: the destructor does not run when the constructor
        // throws, so there must be nothing to undo.
        if (archive.m_depth >= kMaxDepth)
            Fail(CArchiveException::generic, "objects nested too deep");
        ++archive.m_depth;
        archive.m_objectSchema = schema;
    }
    ~Nesting()
    {
        --m_archive.m_depth;
        // After a nested object the outer Serialize sees the schema of its own class again.
        m_archive.m_objectSchema = m_outerSchema;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    CArchive& m_archive;
    uint16_t m_outerSchema;
};

// When loading, size and position both start at 0, so the first Read goes straight to Refill.
CArchive::CArchive(int fd, Mode mode) : m_mode(mode), m_fd(fd)
{
    if (mode == store)
        m_out = &m_fdBuffer;
}

CArchive::CArchive(std::vector<uint8_t>& buffer, Mode mode) : m_mode(mode)
{
    if (mode == store) {
        m_out = &buffer;
    } else {
        // Keeps a plain pointer into the vector, so the caller must not resize the buffer while
        // loading. m_fd stays -1, which turns Flush and Refill into no-ops for memory archives.
        m_in = buffer.data();
        m_inSize = buffer.size();
    }
}

CArchive::~CArchive()
{
    try {
        Flush();
    } catch (const CArchiveException&) {
        // Close reports this; a destructor cannot.
    }
}

void CArchive::Flush()
{
    if (m_mode != store || m_fd < 0)
        return;
    const uint8_t* data = m_fdBuffer.data();
    size_t left = m_fdBuffer.size();
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped; an interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t written = plat::WriteNoSigPipe(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(CArchiveException::generic, std::string("cannot write the archive: ") + std::strerror(errno));
        data += written;
        left -= static_cast<size_t>(written);
    }
    m_fdBuffer.clear();
}

// Only flushes: the descriptor stays open, and for a loading or memory archive nothing happens.
void CArchive::Close()
{
    Flush();
}

void CArchive::RequireMode(Mode mode) const
{
    if (m_mode != mode)
        Fail(CArchiveException::wrongMode, mode == store ? "archive is loading" : "archive is storing");
}

void CArchive::Write(const void* data, size_t size)
{
    RequireMode(store);
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_out->insert(m_out->end(), bytes, bytes + size);
    if (m_fd >= 0 && m_fdBuffer.size() >= kBlockSize)
        Flush();
}

// Overwrites the block, so it may run only when all of the old one has been consumed. False means
// the end of the data, which for a memory buffer is reached without any read; a failed read throws
// instead.
bool CArchive::Refill()
{
    if (m_fd < 0)
        return false;
    m_fdBuffer.resize(kBlockSize);
    ssize_t got;
    do {
        got = ::read(m_fd, m_fdBuffer.data(), m_fdBuffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        Fail(CArchiveException::generic, std::string("cannot read the archive: ") + std::strerror(errno));
    m_in = m_fdBuffer.data();
    m_inSize = static_cast<size_t>(got);
    m_inPos = 0;
    return got > 0;
}

void CArchive::Read(void* data, size_t size)
{
    RequireMode(load);
    auto* bytes = static_cast<uint8_t*>(data);
    // A value may straddle two blocks: with 3 bytes left, an 8-byte double takes those 3, refills
    // and takes the other 5. A size of 0 succeeds even at the end of the archive.
    while (size > 0) {
        if (m_inPos == m_inSize && !Refill())
            Fail(CArchiveException::endOfFile, "archive ends too early");
        const size_t chunk = std::min(size, m_inSize - m_inPos);
        std::memcpy(bytes, m_in + m_inPos, chunk);
        m_inPos += chunk;
        bytes += chunk;
        size -= chunk;
    }
}

// Copies the bytes instead of casting pointers, so alignment does not matter; 0x1234 is stored as
// 34 12 on any host.
template <class T>
void CArchive::WriteLittle(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    Write(bytes, sizeof(T));
}

template <class T>
T CArchive::ReadLittle()
{
    uint8_t bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

CArchive& CArchive::operator<<(char value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(int8_t value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(uint8_t value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(int16_t value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(uint16_t value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(int32_t value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(uint32_t value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(float value) { WriteLittle(value); return *this; }
CArchive& CArchive::operator<<(double value) { WriteLittle(value); return *this; }

// In these operators the assignment follows the complete read, so the value keeps its old content
// when the archive ends too early.
CArchive& CArchive::operator>>(char& value) { value = ReadLittle<char>(); return *this; }
CArchive& CArchive::operator>>(int8_t& value) { value = ReadLittle<int8_t>(); return *this; }
CArchive& CArchive::operator>>(uint8_t& value) { value = ReadLittle<uint8_t>(); return *this; }
CArchive& CArchive::operator>>(int16_t& value) { value = ReadLittle<int16_t>(); return *this; }
CArchive& CArchive::operator>>(uint16_t& value) { value = ReadLittle<uint16_t>(); return *this; }
CArchive& CArchive::operator>>(int32_t& value) { value = ReadLittle<int32_t>(); return *this; }
CArchive& CArchive::operator>>(uint32_t& value) { value = ReadLittle<uint32_t>(); return *this; }
CArchive& CArchive::operator>>(float& value) { value = ReadLittle<float>(); return *this; }
CArchive& CArchive::operator>>(double& value) { value = ReadLittle<double>(); return *this; }

// 65534 still fits in two bytes; 65535 equals the escape and becomes FF FF followed by FF FF 00
// 00.
void CArchive::WriteCount(uint32_t count)
{
    if (count < kCountEscape) {
        WriteLittle(static_cast<uint16_t>(count));
    } else {
        WriteLittle(kCountEscape);
        WriteLittle(count);
    }
}

uint32_t CArchive::ReadCount()
{
    const uint16_t count = ReadLittle<uint16_t>();
    return count == kCountEscape ? ReadLittle<uint32_t>() : count;
}

// The length prefix takes 1, 3 or 7 bytes: 254 gives FE, 300 gives FF 2C 01, and 65534 gives FF FF
// FF FE FF 00 00, because the 16-bit value 0xFFFE is reserved.
void CArchive::WriteString(const std::string& text)
{
    const size_t length = text.size();
    if (length > UINT32_MAX)
        Fail(CArchiveException::generic, "string too long for the archive");
    if (length < kByteLengthEscape) {
        WriteLittle(static_cast<uint8_t>(length));
    } else {
        WriteLittle(kByteLengthEscape);
        if (length < kWordLengthReserved) {
            WriteLittle(static_cast<uint16_t>(length));
        } else {
            WriteLittle(kWordLengthEscape);
            WriteLittle(static_cast<uint32_t>(length));
        }
    }
    Write(text.data(), length);
}

std::string CArchive::ReadString()
{
    uint32_t length = ReadLittle<uint8_t>();
    if (length == kByteLengthEscape) {
        length = ReadLittle<uint16_t>();
        if (length == kWordLengthReserved)
            Fail(CArchiveException::generic, "malformed string length");
        if (length == kWordLengthEscape)
            length = ReadLittle<uint32_t>();
    }
    // Grown block by block, so a forged length costs no more memory than the
    // bytes that are really there.
    std::string text;
    while (text.size() < length) {
        const size_t start = text.size();
        text.resize(start + std::min<size_t>(length - start, kBlockSize));
        Read(text.data() + start, text.size() - start);
    }
    return text;
}

void CArchive::WriteObject(const CObject* object)
{
    RequireMode(store);
    if (!object) {
        WriteLittle(kNullTag);
        return;
    }
    // Objects are recognized by address, so a stored object must stay alive until the archive is
    // done; a new one at a reused address would be written as a reference to the old.
    if (const auto it = m_storedObjects.find(object); it != m_storedObjects.end()) {
        WriteIndexTag(it->second, 0);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (!cls->IsSerializable())
        Fail(CArchiveException::badClass, std::string("class ") + cls->m_name + " cannot be loaded back");
    WriteClass(cls);
    // Numbered before Serialize runs, so a child that points back to its parent finds the entry
    // and a cycle ends. In a fresh archive the first object's class gets 1 and the object 2; a
    // second object of that class is tagged 0x8001 and gets 3, and a repeat of the first is just
    // tag 2.
    m_storedObjects.emplace(object, NextStoreIndex());
    Nesting nesting(*this, CRuntimeClass::kNoSchema);
    const_cast<CObject*>(object)->Serialize(*this);  // storing leaves the object as it is
}

// The flag is either 0 or the 32-bit class flag; the short form replaces it with the 16-bit one.
// Class index 5 becomes 0x8005. Index 0x7FFF must already take the long form, tag 0x7FFF and then
// 0x80007FFF for a class, since the short tags 0x7FFF and 0xFFFF have meanings of their own.
void CArchive::WriteIndexTag(uint32_t index, uint32_t knownClassFlag)
{
    if (index < kBigIndexTag) {
        WriteLittle(static_cast<uint16_t>(index | (knownClassFlag ? kKnownClassFlag : 0)));
    } else {
        WriteLittle(kBigIndexTag);
        WriteLittle(index | knownClassFlag);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    if (const auto it = m_storedClasses.find(cls); it != m_storedClasses.end()) {
        WriteIndexTag(it->second, kBigKnownClassFlag);
        return;
    }
    const std::string name = cls->m_name;
    WriteLittle(kNewClassTag);
    WriteLittle(cls->m_schema);
    WriteLittle(static_cast<uint16_t>(name.size()));
    Write(name.data(), name.size());
    // The number is taken after the name is written and before the object gets its own, matching
    // the push in ReadNewClass.
    m_storedClasses.emplace(cls, NextStoreIndex());
}

uint32_t CArchive::NextStoreIndex()
{
    // The top bit of a 32-bit index marks a class, which leaves 31 bits for the number.
    if (m_nextStoreIndex > kMaxIndex)
        Fail(CArchiveException::generic, "too many objects for one archive");
    return m_nextStoreIndex++;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    bool isNew = false;
    return ReadReference(expected, Reference::any, isNew);
}

CObject* CArchive::ReadKnownObject(const CRuntimeClass* expected)
{
    bool isNew = false;
    return ReadReference(expected, Reference::known, isNew);
}

CObject* CArchive::ReadNewObject(const CRuntimeClass* expected, const HeldTest& held)
{
    bool isNew = false;
    CObject* object = ReadReference(expected, Reference::any, isNew);
    // The test is asked only about back references. On failure the object is not deleted, since it
    // was handed out earlier and belongs to whoever received it then.
    if (object && !isNew && !(held && held(object)))
        Fail(CArchiveException::generic, std::string("object of class ") +
                                             object->GetRuntimeClass()->m_name +
                                             " referred to where a new one belongs");
    return object;
}

CObject* CArchive::ReadReference(const CRuntimeClass* expected, Reference allowed, bool& isNew)
{
    RequireMode(load);
    isNew = false;
    const uint16_t tag = ReadLittle<uint16_t>();
    const CRuntimeClass* cls = nullptr;
    if (tag == kNullTag) {
        return nullptr;
    } else if (tag == kNewClassTag) {
        cls = ReadNewClass();
    } else if (tag == kBigIndexTag) {
        const uint32_t index = ReadLittle<uint32_t>();
        if (!(index & kBigKnownClassFlag))
            return LoadedObject(index, expected);
        cls = LoadedClass(index & kMaxIndex);
    } else if (tag & kKnownClassFlag) {
        cls = LoadedClass(tag & kSmallIndexMask);
    } else {
        return LoadedObject(tag, expected);
    }
    isNew = true;
    // Both checks come before LoadNewObject, so a refused object is never created and nothing has
    // to be freed.
    if (allowed == Reference::known)
        Fail(CArchiveException::generic, std::string("new object of class ") + cls->m_name +
                                             " where only one read before belongs");
    if (expected && !cls->IsDerivedFrom(expected))
        Fail(CArchiveException::badClass, std::string("unexpected object of class ") + cls->m_name);
    return LoadNewObject(cls);
}

const CRuntimeClass* CArchive::ReadNewClass()
{
    const uint16_t schema = ReadLittle<uint16_t>();
    // The length has 16 bits, so a malformed one costs at most 65535 bytes before Read finds the
    // data missing.
    std::string name(ReadLittle<uint16_t>(), '\0');
    Read(name.data(), name.size());
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls || !cls->IsSerializable())
        Fail(CArchiveException::badClass, "unknown class " + name);
    if (cls->m_schema != schema)
        Fail(CArchiveException::badSchema, "class " + name + " stored with schema " + std::to_string(schema));
    if (m_loaded.size() > kMaxIndex)
        Fail(CArchiveException::generic, "too many objects in the archive");
    // A class entry has no object; that is how LoadedClass and LoadedObject tell the two kinds
    // apart in the shared numbering.
    m_loaded.push_back({cls, nullptr});
    return cls;
}

const CRuntimeClass* CArchive::LoadedClass(uint32_t index) const
{
    // Index 0 fails here as well, because its placeholder entry has no class.
    if (index >= m_loaded.size() || !m_loaded[index].cls || m_loaded[index].object)
        Fail(CArchiveException::badIndex, "reference to an unknown class " + std::to_string(index));
    return m_loaded[index].cls;
}

// A back reference met during an object's own Serialize returns that object while it is still
// partly loaded, so callers should store the pointer and not yet rely on its fields.
CObject* CArchive::LoadedObject(uint32_t index, const CRuntimeClass* expected) const
{
    if (index >= m_loaded.size() || !m_loaded[index].object)
        Fail(CArchiveException::badIndex, "reference to an unknown object " + std::to_string(index));
    CObject* object = m_loaded[index].object;
    if (expected && !object->IsKindOf(expected))
        Fail(CArchiveException::badClass, std::string("unexpected object of class ") + object->GetRuntimeClass()->m_name);
    return object;
}

CObject* CArchive::LoadNewObject(const CRuntimeClass* cls)
{
    if (m_loaded.size() > kMaxIndex)
        Fail(CArchiveException::generic, "too many objects in the archive");
    Nesting nesting(*this, cls->m_schema);
    std::unique_ptr<CObject> object(cls->CreateObject());
    const size_t index = m_loaded.size();
    // Entered before Serialize so that nested objects can refer back to this one. The table holds
    // a bare pointer and owns nothing: the caller must keep loaded objects alive while the archive
    // is still being read, since later references return them.
    m_loaded.push_back({cls, object.get()});
    try {
        object->Serialize(*this);
    } catch (...) {
        // Goes by index because nested loads may have grown the vector and moved its entries. The
        // slot is emptied, not removed, so later numbers stay in step, and the unique_ptr then
        // deletes the object.
        m_loaded[index] = {nullptr, nullptr};  // later references must not reach it
        throw;
    }
    return object.release();
}
