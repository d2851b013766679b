#include "PLATFORM/profile/PrivateProfile.h"

#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/profile/AtomicFile.h"
#include "PLATFORM/profile/IniDocument.h"
#include "PLATFORM/profile/ProfileFolder.h"
#include "PLATFORM/profile/ScopedDocuments.h"
#include "PLATFORM/text/Ascii.h"
#include "PLATFORM/text/Numbers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

namespace plat {

namespace {

// Every read-modify-write of a profile file in this process runs under it, and
// under a lock of the file's folder against other processes, so two writers
// never lose each other's change.
std::mutex g_writeMutex;

std::atomic<uint64_t> g_fileReads{0};

FileRead ReadProfileFile(const std::string& path, std::string& bytes)
{
    ++g_fileReads;
    return ReadWholeFile(path, bytes);
}

// What the reads see: this thread's scoped copy of the file, else the file
// read now into `own`.
const IniDocument& Load(const std::string& file, std::optional<IniDocument>& own)
{
    const std::string path = ProfileFilePath(file);
    if (const detail::ScopedDocument* scoped = detail::FindScopedDocument(path))
        return scoped->document;
    std::string bytes;
    ReadProfileFile(path, bytes);  // unreadable reads as empty: defaults
    return own.emplace(bytes);
}

bool HasLineBreak(std::string_view text)
{
    return FindLineEnd(text) != std::string_view::npos;
}

bool IsSectionName(std::string_view section)
{
    section = TrimBlanks(section);
    return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsKeyName(std::string_view key)
{
    key = TrimBlanks(key);
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

bool Readable(FileRead read)
{
    return read == FileRead::Ok || read == FileRead::Missing;
}

// The new text of a profile file made from its bytes as they are now; nothing
// when it stays as it is.
using TextEdit = std::function<std::optional<std::string>(const std::string& bytes)>;

// Reads the file under the write locks (this process's and the folder's) and
// replaces it by the edit's text, if any. False on failure.
bool EditLocked(const std::string& path, bool inProfileFolder, const TextEdit& edit)
{
    if (inProfileFolder && !MakeProfileFolder())
        return false;
    std::lock_guard lock(g_writeMutex);
    const FolderLock otherProcesses(path);
    if (!otherProcesses.Locked())
        return false;
    std::string bytes;
    if (!Readable(ReadProfileFile(path, bytes)))
        return false;  // never replace a file we could not read
    const std::optional<std::string> text = edit(bytes);
    return !text || ReplaceFileContents(path, *text);
}

// Applies the edit to the file; in a scope of this thread, to the scope's copy,
// which keeps it for its save.
bool Modify(const std::string& file, detail::ProfileEdit edit)
{
    const std::string path = ProfileFilePath(file);
    if (detail::ScopedDocument* scoped = detail::FindScopedDocument(path)) {
        if (!scoped->readable)
            return false;
        if (edit(scoped->document))
            scoped->unsaved.push_back(std::move(edit));
        return true;
    }
    return EditLocked(path, path != file, [&](const std::string& bytes) -> std::optional<std::string> {
        IniDocument doc(bytes);
        if (!edit(doc))
            return std::nullopt;
        return doc.Text();
    });
}

}  // namespace

namespace detail {

void LoadScopedDocument(ScopedDocument& scoped)
{
    scoped.readable = Readable(ReadProfileFile(scoped.path, scoped.base));
    scoped.document = IniDocument(scoped.base);
}

bool SaveScopedEdits(ScopedDocument& scoped)
{
    std::optional<IniDocument> merged;
    std::string saved;
    const bool ok = EditLocked(scoped.path, scoped.path != scoped.file,
                               [&](const std::string& bytes) -> std::optional<std::string> {
        saved = bytes;
        // Nobody wrote the file since the scope read it: the scope's copy is the result,
        // and replaying its edits would only make it again.
        if (bytes == scoped.base)
            saved = scoped.document.Text();
        else {
            merged.emplace(bytes);
            bool changed = false;
            for (const ProfileEdit& edit : scoped.unsaved)
                changed = edit(*merged) || changed;
            if (!changed)
                return std::nullopt;
            saved = merged->Text();
        }
        return saved;
    });
    if (!ok)
        return false;
    if (merged)
        scoped.document = std::move(*merged);
    scoped.base = std::move(saved);
    scoped.unsaved.clear();
    return true;
}

}  // namespace detail

uint64_t ProfileFileReads()
{
    return g_fileReads;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& file)
{
    if (auto value = FindPrivateProfileString(section, key, file))
        return *value;
    return std::string(defaultValue);
}

std::optional<std::string> FindPrivateProfileString(std::string_view section, std::string_view key,
                                                    const std::string& file)
{
    std::optional<IniDocument> own;
    return Load(file, own).Find(section, key);
}

uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue, char* buffer, uint32_t size,
                                 const std::string& file)
{
    if (!buffer || size == 0)
        return 0;
    const std::string value = GetPrivateProfileString(section, key, defaultValue, file);
    const size_t length = std::min<size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                             const std::string& file)
{
    const auto value = FindPrivateProfileString(section, key, file);
    if (!value || value->empty())
        return defaultValue;
    return ParseInt(*value, IntOverflow::Wrap);  // as the original's reader did
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file)
{
    std::optional<IniDocument> own;
    return Load(file, own).SectionNames();
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::string& file)
{
    std::optional<IniDocument> own;
    return Load(file, own).KeyNames(section);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& file)
{
    if (!IsSectionName(section) || !IsKeyName(key) || HasLineBreak(value))
        return false;
    return Modify(file, [section = std::string(section), key = std::string(key),
                         value = std::string(value)](IniDocument& doc) {
        doc.Set(section, key, value);
        return true;
    });
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& file)
{
    return Modify(file, [section = std::string(section), key = std::string(key)](IniDocument& doc) {
        return doc.DeleteKey(section, key);
    });
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& file)
{
    return Modify(file, [section = std::string(section)](IniDocument& doc) {
        return doc.DeleteSection(section);
    });
}

}  // namespace plat
