#pragma once

#include "KORPROJECT/app/document/XTreeDocument.h"
#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/remote/DocumentService.h"

#include <cstdint>
#include <string>

class DocumentUi;

// The document of the program: one project, a tree under an NvMaster kept in
// a ".prj" file. It carries the data transfer of all devices, the icon size,
// saving and the exports, and answers what remote requests ask of it.
class CKorProjectDoc : public CXTreeDocument, public DocumentService {
    ZEB_DECLARE_CLASS(CKorProjectDoc)
public:
    enum : uint32_t {
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_CLOSE = 57602,
        ID_FILE_SAVE = 57603,
        ID_FILE_SAVE_AS = 57604,
        kIdStartTransfer = 32793,
        kIdStopTransfer = 32794,
        kIdIconSize = 32810,
        kIdExportAscii = 32816,
        kIdExportNetworkAnalysis = 32819,
        kIdConvertMeasDataFile = 32843,
    };
    // The result of a failed save given to remote callers.
    static constexpr uint32_t kSaveFailed = 1;

    explicit CKorProjectDoc(DocumentUi& ui);
    ~CKorProjectDoc() override;

    // A new project: the master "Master" alone, not stored, not modified.
    bool OnNewDocument() override;
    // Empties the document and reads the file; on failure it says so and
    // stays empty.
    bool OnOpenDocument(const std::string& path);
    // OnOpenDocument with the failure in the log alone.
    bool LoadProject(const std::string& path);
    // Writes the project with its folder; on failure it has reported why.
    bool OnSaveDocument(const std::string& path,
                        korproject::FailureOutlet outlet = korproject::FailureOutlet::Box);
    // Asks to save a modified project: false when the user cancels or the
    // save fails.
    bool SaveModified();
    // SaveModified for an act that replaces the project: false also after a
    // box that says a device exchange uses the project, before the question
    // or once it is answered.
    bool SaveModifiedUnlessInUse();
    // Refuses while a device exchange uses the project (its text), while a
    // transfer runs or clients hold the program (string 155); otherwise asks
    // to save a modified project.
    bool CanCloseFrame(bool clientsHold);

    bool IsStored() const override { return m_stored; }
    // Where the last start of the transfer stores its values, "..." when
    // it stores none; empty before a start.
    const std::string& GetDataFolderText() const { return m_dataFolder; }

    void OnStartTransfer();
    void OnStopTransfer();
    void OnIconSize();

    // DocumentService
    bool HasTemplate() const override { return true; }
    bool HasDocument() const override { return true; }
    NvMaster* GetMaster() override { return CXTreeDocument::GetMaster(); }
    bool IsOpen(const std::string& path) const override;
    // Refused while a transfer runs: its devices deliver into the tree. A
    // remote caller's open and save show nothing: it gets a result.
    bool OpenUnshown(const std::string& path) override { return !IsTransferRunning() && LoadProject(path); }
    bool NewEmpty() override { return !IsTransferRunning() && OnNewDocument(); }
    uint32_t SaveAs(const std::string& path) override;
    std::string PathNameOrTitle() const override;
    bool IsModified() const override { return CXTreeDocument::IsModified(); }
    void ClearModified() override { SetModifiedFlag(false); }
    bool IsTransferRunning() const override;

private:
    // Save (a project with a file) or Save As (always asks for the file).
    bool DoSave(bool askForPath);
    void OnFileClose();
    void OnUpdateIconSize(CCmdUI* item);
    void EnableWhileIdle(uint32_t id);
    // A device of the project is in use (DeviceUse.h).
    bool InUse();
    // The same, told the user in a box.
    bool RefusedWhileInUse();
    std::string MeasDataFolder();

    DocumentUi& m_ui;
    bool m_stored = false;
    std::string m_dataFolder;
};
