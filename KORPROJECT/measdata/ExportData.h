#pragma once

#include "KORPROJECT/measdata/ExportTextFile.h"
#include "KORPROJECT/measdata/MeasDataElem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ExportProgress;

// A writer of one export file. It owns every record handed to Write: it
// keeps some and deletes the others and those it has written.
class ExportData {
public:
    // path: the file-system name of the file.
    ExportData(std::string path, uint16_t type, ExportProgress* progress);
    virtual ~ExportData() = default;
    ExportData(const ExportData&) = delete;
    ExportData& operator=(const ExportData&) = delete;

    // Creates the file; throws CFileException.
    virtual void Open();
    // Writes what the writer still holds, then closes the file.
    virtual void Close();
    virtual void Write(std::unique_ptr<MeasDataElem> record) = 0;

    void WriteText(std::string_view text) { m_file.Write(text); }
    const std::string& GetFileName() const { return m_fileName; }
    uint16_t GetType() const { return m_type; }

protected:
    void CountProgress();

private:
    std::string m_fileName;
    ExportTextFile m_file;
    uint16_t m_type;
    ExportProgress* m_progress;
};
