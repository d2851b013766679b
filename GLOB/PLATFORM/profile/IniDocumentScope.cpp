/*
 * Keeps a per-thread list of open scoped documents, which the profile functions search by path
 * before they go to disk. The first scope on a path loads the document, lists it and takes it off
 * the list at its end. Scopes nested inside share that document.
 */
#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/files/AppendFile.h"

#include "PLATFORM/profile/ProfileFolder.h"
#include "PLATFORM/profile/ScopedDocuments.h"

#include <algorithm>
#include <vector>

namespace plat {

namespace detail {

namespace {

// Only the owning thread sees its scopes, so no lock is needed.
thread_local std::vector<std::shared_ptr<ScopedDocument>> t_scopes;

std::shared_ptr<ScopedDocument> FindShared(const std::string& path)
{
    for (const auto& scoped : t_scopes)
        if (scoped->path == path)
            return scoped;
    return nullptr;
}

}  // namespace

ScopedDocument* FindScopedDocument(const std::string& path)
{
    return FindShared(path).get();
}

}  // namespace detail

IniDocumentScope::IniDocumentScope(const std::string& file)
{
    const std::string path = ProfileFilePath(file);
    m_document = detail::FindShared(path);
    if (m_document)
        return;
    m_document = std::make_shared<detail::ScopedDocument>();
    m_document->file = file;
    m_document->path = path;
    detail::LoadScopedDocument(*m_document);
    // Listed only after the load, so a load that throws leaves no entry behind.
    detail::t_scopes.push_back(m_document);
    m_outermost = true;
}

IniDocumentScope::~IniDocumentScope()
{
    if (!m_outermost)
        return;
    // An unreadable file collects no edits, so nothing is printed for it here.
    if (!m_document->unsaved.empty() && !Flush())
        plat::WriteToStandardError("IniDocumentScope: " + m_document->path + " not saved\n");
    std::erase(detail::t_scopes, m_document);
}

bool IniDocumentScope::Flush()
{
    // Tested first, so an unreadable file reports failure even with no edits held.
    if (!m_document->readable)
        return false;
    return m_document->unsaved.empty() || detail::SaveScopedEdits(*m_document);
}

}  // namespace plat
