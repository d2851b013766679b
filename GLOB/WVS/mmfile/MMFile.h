#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/files/File.h"

#include <cstdint>
#include <string>

// View access values of CMMFile::MapIt, numbered as callers pass them.
enum : uint32_t {
    FILE_MAP_COPY = 1,   // private view: writes never reach the file
    FILE_MAP_WRITE = 2,
    FILE_MAP_READ = 4,
    FILE_MAP_ALL_ACCESS = 0xF001F,
};

// A file whose contents can be mapped into memory as one view, and which can
// serve reads from a block of memory instead of the file (memory-buffer mode:
// reads come from the buffer; operations that would change the file are
// refused). On top of the mapping: a line reader and an INI value reader.
// Used by one thread at a time.
class ZEB_EXPORT CMMFile : public CFile {
public:
    CMMFile();
    explicit CMMFile(int hFile);
    // Opens as CFile does (throws CFileException).
    CMMFile(const char* path, unsigned flags);
    // Memory-buffer mode over the caller's buffer, which the caller keeps.
    // A null buffer throws CFileException (generic, OS error -1). Pass the
    // buffer as void*: a char* picks the opening constructor.
    CMMFile(void* buffer, uint32_t length);
    ~CMMFile() override;

    uint32_t GetPosition() const override;
    std::string GetFileName() const override;
    std::string GetFileTitle() const override;
    std::string GetFilePath() const override;
    bool Open(const char* path, unsigned flags, CFileException* error = nullptr) override;
    uint32_t Seek(int32_t offset, unsigned from) override;
    void SetLength(uint32_t length) override;
    uint32_t GetLength() const override;
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    void Flush() override;
    // In memory-buffer mode only leaves that mode; else releases every
    // mapping and closes the file.
    void Close() override;

    // Maps the whole file; view null and length 0 when nothing is mapped
    // (empty file, failure). Each view handed out is released by one UnMapIt.
    // In memory-buffer mode only FILE_MAP_READ gives a view: the buffer.
    void MapIt(uint32_t access, void*& view, unsigned* length);
    void UnMapIt();

    // A new file "<prefix>XXXXXX" in $TMPDIR (else /tmp), open for reading and
    // writing and kept after closing. Refused in memory-buffer mode and while a
    // file is open.
    bool CreateTempFile(const char* prefix);
    // Appends at the end of the file: 1 on success, 0 on failure.
    int AddBlock(const void* data, unsigned count);
    unsigned Read(void* buffer, unsigned count, bool& complete);
    unsigned Read(void* buffer, unsigned count, int& complete);
    // Copies the whole source into this file (a new "PQ_" temporary file when
    // none is open) and puts the source back where it was. 1 on success.
    int CopyFromFile(CFile& source);
    // Reads the next line from the position on (line ends skipped before it,
    // not trimmed) and returns the bytes consumed; atEnd once the text is used up.
    unsigned ReadLn(std::string& line, bool& atEnd);
    // INI lookup over the file's present text (at most 64 MiB) or the buffer.
    // Copies the value (or the default), trimmed and with one pair of quotes
    // stripped, into buffer with at most size - 1 characters and a zero;
    // returns the characters copied.
    uint32_t GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              uint32_t size);

protected:
    // Opens the file and, unless deferMapping, maps it with access, returns
    // the view and serves reads from it in memory-buffer mode.
    CMMFile(const char* path, unsigned flags, uint32_t access, void*& view, bool deferMapping);
    void InitMMFStuff();

private:
    bool InBufferMode() const { return m_buffer != nullptr; }
    void LeaveBufferMode();
    void ReleaseView();
    void EnterBufferMode(const void* data, uint32_t length);
    static bool ReadOnlyFlags(unsigned flags);
    // CopyFromFile behind its checks; file failures throw.
    int CopyBlocksFrom(CFile& source);

    bool m_bReadOnly = false;
    void* m_view = nullptr;
    uint32_t m_viewLength = 0;
    int32_t m_mapCount = 0;
    const uint8_t* m_buffer = nullptr;
    uint32_t m_bufferLength = 0;
    uint32_t m_bufferPos = 0;
};
