#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "PLATFORM/files/FileException.h"

#include <cstdint>
#include <string>

// A file on an open descriptor. Lengths and positions are 32-bit, as the
// stored formats that use it have them. Failures throw CFileException.
// Derived classes override the operations and are used through this interface.
class ZEB_EXPORT CFile : public CObject {
public:
    // Open flags. The share flags are accepted and have no effect here.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's contents
    };
    enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile();
    // Wraps an open descriptor; Close closes it, the destructor does not.
    explicit CFile(int hFile);
    // Opens the file or throws CFileException.
    CFile(const char* path, unsigned flags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual uint32_t GetPosition() const;
    // The name with and without its extension, and the path as opened.
    virtual std::string GetFileName() const;
    virtual std::string GetFileTitle() const;
    virtual std::string GetFilePath() const;
    virtual void SetFilePath(const char* path);
    // Closes a file that is open, then opens. Returns false on failure and
    // fills error when given.
    virtual bool Open(const char* path, unsigned flags, CFileException* error = nullptr);
    // Returns the new position.
    virtual uint32_t Seek(int32_t offset, unsigned from);
    virtual void SetLength(uint32_t length);
    virtual uint32_t GetLength() const;
    // Returns the bytes read: fewer than count only at the end of the file.
    virtual unsigned Read(void* buffer, unsigned count);
    virtual void Write(const void* buffer, unsigned count);
    virtual void Flush();
    virtual void Close();

    void SeekToBegin() { Seek(0, begin); }
    uint32_t SeekToEnd() { return Seek(0, end); }
    bool IsOpen() const { return m_hFile != hFileNull; }

    int m_hFile = hFileNull;
    bool m_bCloseOnDelete = false;
    std::string m_strFileName;

protected:
    // Takes over an open descriptor, which Close and the destructor close.
    void Adopt(int fd, std::string path);

private:
    [[noreturn]] void ThrowLastError(int cause = -1) const;
    bool MayRaiseSigPipe();

    int m_hSigPipeChecked = hFileNull;
    bool m_bMayRaiseSigPipe = true;
};
