#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/ArchiveException.h"
#include "PLATFORM/archive/Object.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Stores objects and values in the stored-object format of the project and
// configuration files, byte for byte, or loads them back. Little-endian
// throughout. A class's Serialize writes and reads its fields in one order:
//
//   void XCfgData::Serialize(CArchive& ar)
//   {
//       CObject::Serialize(ar);
//       if (ar.IsStoring()) {
//           ar << m_name << m_parent;            // std::string, XCfgData*
//           ar.WriteCount(m_children.size());
//           for (XCfgData* child : m_children)
//               ar << child;
//       } else {
//           ar >> m_name >> m_parent;             // m_parent is XCfgData*&
//           for (uint32_t n = ar.ReadCount(); n > 0; --n) {
//               XCfgData* child = nullptr;
//               ar >> child;
//               m_children.push_back(child);
//           }
//       }
//   }
//
// Objects are written once: a second reference to the same object stores a
// back reference and loads as the same pointer, so shared objects and cycles
// (a child's parent) come back as they were. Loaded objects are made by name
// through the run-time class registry and belong to the caller. When the
// Serialize of an object being loaded throws, that object is deleted (its
// destructor frees what it already holds) and the exception goes on. Objects
// stored from within another object's Serialize may nest 1000 deep.
//
// Loading never trusts the bytes: a truncated or malformed archive, an unknown
// class name, a schema other than the class's own, a reference to something not
// read before, or an object of a class other than the expected one throws
// CArchiveException. Storing throws it too when the descriptor fails or an
// object's class cannot be loaded back (ZEB_IMPLEMENT_DYNAMIC).
class ZEB_EXPORT CArchive {
public:
    enum Mode { store, load };

    // Over an open descriptor, which stays the caller's. Storing buffers the
    // bytes: call Close (or Flush) to write them and learn of write errors; the
    // destructor writes what is left but cannot report a failure. Loading reads
    // ahead in blocks.
    CArchive(int fd, Mode mode);
    // Over a memory buffer that outlives the archive: storing appends to it,
    // loading reads it from its start.
    CArchive(std::vector<uint8_t>& buffer, Mode mode);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    void Flush();
    void Close();

    // Plain values. Widths are fixed by the type: use int32_t/uint32_t for the
    // 32-bit values of the format, never long.
    CArchive& operator<<(char value);
    CArchive& operator<<(int8_t value);
    CArchive& operator<<(uint8_t value);
    CArchive& operator<<(int16_t value);
    CArchive& operator<<(uint16_t value);
    CArchive& operator<<(int32_t value);
    CArchive& operator<<(uint32_t value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    CArchive& operator<<(bool value) = delete;  // no width of its own: say which
    CArchive& operator<<(const std::string& text) { WriteString(text); return *this; }
    CArchive& operator<<(const CObject* object) { WriteObject(object); return *this; }

    CArchive& operator>>(char& value);
    CArchive& operator>>(int8_t& value);
    CArchive& operator>>(uint8_t& value);
    CArchive& operator>>(int16_t& value);
    CArchive& operator>>(uint16_t& value);
    CArchive& operator>>(int32_t& value);
    CArchive& operator>>(uint32_t& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    CArchive& operator>>(std::string& text) { text = ReadString(); return *this; }
    // Loads an object reference that must be a T (or derived); T declares its
    // own run-time class with ZEB_DECLARE_CLASS.
    template <class T>
        requires std::derived_from<T, CObject>
    CArchive& operator>>(T*& object)
    {
        object = ReadObjectOf<T>();
        return *this;
    }

    // Raw bytes; Read throws unless all of them are there.
    void Write(const void* data, size_t size);
    void Read(void* data, size_t size);

    // A count: 16 bits, from 0xFFFF on the escape 0xFFFF and 32 bits.
    void WriteCount(uint32_t count);
    uint32_t ReadCount();

    // A string of Windows-1252 bytes: its length (8 bits, from 255 on the
    // escape 0xFF and 16 bits, from 0xFFFE on 0xFF 0xFFFF and 32 bits), then the
    // bytes without terminator.
    void WriteString(const std::string& text);
    std::string ReadString();

    // An object reference: null, a new object (with its class on the class's
    // first occurrence) followed by its own data, or a back reference.
    void WriteObject(const CObject* object);
    // Null for a null reference. With expected set, the object must be of that
    // class or one derived from it.
    CObject* ReadObject(const CRuntimeClass* expected = nullptr);
    template <class T>
        requires std::derived_from<T, CObject>
    T* ReadObjectOf()
    {
        return Typed<T>(ReadObject(&T::runtimeClass));
    }

    // For a Serialize that takes ownership of what it reads: null, or an object
    // new in this archive. A back reference would give an object a second
    // owner (or make a node its own descendant) and throws CArchiveException
    // (generic); only one for which `held` returns true passes: an object the
    // caller holds already and takes over itself.
    using HeldTest = std::function<bool(const CObject*)>;
    CObject* ReadNewObject(const CRuntimeClass* expected, const HeldTest& held = {});
    template <class T>
        requires std::derived_from<T, CObject>
    T* ReadNewObjectOf(const HeldTest& held = {})
    {
        return Typed<T>(ReadNewObject(&T::runtimeClass, held));
    }

    // For a reference that owns nothing (a node's parent, say): null, or an
    // object read before. A new object here would be owned by nobody and
    // throws CArchiveException (generic) before it is made.
    CObject* ReadKnownObject(const CRuntimeClass* expected);
    template <class T>
        requires std::derived_from<T, CObject>
    T* ReadKnownObjectOf()
    {
        return Typed<T>(ReadKnownObject(&T::runtimeClass));
    }

    // While an object is being loaded: the schema its class was stored with.
    // Else CRuntimeClass::kNoSchema.
    uint16_t GetObjectSchema() const { return m_objectSchema; }

private:
    struct LoadedEntry {
        const CRuntimeClass* cls;  // a class entry: cls set, object null
        CObject* object;           // an object entry: both set; a failed one: both null
    };
    class Nesting;

    // A class that reports its base's run-time class (as VkQuantity does) passes
    // the class check; this catches the rest.
    template <class T>
    static T* Typed(CObject* object)
    {
        T* typed = dynamic_cast<T*>(object);
        if (object && !typed)
            throw CArchiveException(CArchiveException::badClass, "object of an unexpected class");
        return typed;
    }
    enum class Reference { any, known };
    // Reads a tag; a back reference comes back with isNew false.
    CObject* ReadReference(const CRuntimeClass* expected, Reference allowed, bool& isNew);

    void RequireMode(Mode mode) const;
    template <class T> void WriteLittle(T value);
    template <class T> T ReadLittle();
    bool Refill();

    void WriteIndexTag(uint32_t index, uint32_t knownClassFlag);
    void WriteClass(const CRuntimeClass* cls);
    uint32_t NextStoreIndex();
    const CRuntimeClass* ReadNewClass();
    const CRuntimeClass* LoadedClass(uint32_t index) const;
    CObject* LoadedObject(uint32_t index, const CRuntimeClass* expected) const;
    CObject* LoadNewObject(const CRuntimeClass* cls);

    Mode m_mode;
    int m_fd = -1;
    std::vector<uint8_t>* m_out = nullptr;  // where stored bytes go
    std::vector<uint8_t> m_fdBuffer;        // bytes between the archive and its descriptor
    const uint8_t* m_in = nullptr;          // bytes to load, m_inPos of m_inSize read
    size_t m_inSize = 0;
    size_t m_inPos = 0;

    std::unordered_map<const CRuntimeClass*, uint32_t> m_storedClasses;
    std::unordered_map<const CObject*, uint32_t> m_storedObjects;
    uint32_t m_nextStoreIndex = 1;
    std::vector<LoadedEntry> m_loaded{{nullptr, nullptr}};  // index 0: the null reference
    unsigned m_depth = 0;
    uint16_t m_objectSchema = CRuntimeClass::kNoSchema;
};
