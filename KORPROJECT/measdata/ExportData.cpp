/*
 * Base of the export writers: it ties a file to its name and type and forwards progress only if a
 * progress object was given.
 */
#include "KORPROJECT/measdata/ExportData.h"

#include "KORPROJECT/measdata/ExportProgress.h"

ExportData::ExportData(std::string path, uint16_t type, ExportProgress* progress)
    : m_fileName(std::move(path)), m_type(type), m_progress(progress)
{
}

void ExportData::Open() { m_file.Open(m_fileName); }

void ExportData::Close() { m_file.Close(); }

void ExportData::CountProgress()
{
    if (m_progress)
        m_progress->Count();
}
