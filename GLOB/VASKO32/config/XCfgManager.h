#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <map>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class XCfgData;
class XCfgFrame;
class XCfgFrameFactory;
class XCfgPage;

// Keeps the registered configuration trees and starts the frames that show
// them. One manager serves all devices; it runs on the GUI thread only.
// Registered nodes are not owned, except those of the default map
// (FreeAllDefCfgData and the destructor delete them); frames delete
// themselves when they end.
class ZEB_EXPORT XCfgManager : public CObject {
    ZEB_DECLARE_CLASS(XCfgManager)
public:
    XCfgManager();
    ~XCfgManager() override;
    XCfgManager(const XCfgManager&) = delete;
    XCfgManager& operator=(const XCfgManager&) = delete;

    // Loaded nodes belong to the caller, except those the default map takes.
    // A load that fails (CArchiveException) frees every node it read and
    // leaves the lists and the map as they were before it.
    void Serialize(CArchive& ar) override;
    // Loading first frees the default nodes (or empties the dynamic list);
    // storing changes nothing.
    void SerializeDef(CArchive& ar);
    void SerializeDyn(CArchive& ar);

    // With a name the node takes it. The node goes under its parent, else to
    // the top of the dynamic (default) list, and gets this manager. Returns 1.
    int RegisterDyn(XCfgData* node, XCfgData* parent, const char* name);
    int RegisterDef(XCfgData* node, XCfgData* parent, const char* name);
    // Takes the node and its whole subtree out; every node of it is left
    // without manager and parent. 1 when the node was found where it belongs.
    int UnRegister(XCfgData* node, XCfgData* unused = nullptr);
    void UnRegisterAll();
    void UnRegisterAllDefaults();
    // Puts newNode in the place of old, children included, and returns old
    // (the caller's). When old is registered nowhere: null, nothing changed.
    XCfgData* Replace(XCfgData* old, XCfgData* newNode);

    // Enters the node under id in the default map (owned) and registers it as
    // a default node named by the string id. 0, and nothing changed, when the
    // id is taken or the node is in the map already.
    int SetDefCfgData(int id, XCfgData* node, XCfgData* parent);
    XCfgData* GetDefCfgData(int id) const;
    void FreeAllDefCfgData();

    // Starts the frame (without one the factory makes it) with the title,
    // help file and help id; when no frame can be made, says so in a message box.
    void Configure(XCfgData* root, void* parent, XCfgFrame* frame);
    // Starts a frame made for this manager the same way; null: no frame could
    // be made, which the message box says.
    void StartFrame(XCfgFrame* frame);
    void Expand(XCfgData* node);
    void NotifyAllFrames(XCfgData* node);
    // A frame removes itself when it ends.
    void RemoveFrame(XCfgFrame* frame);
    const std::vector<XCfgFrame*>& GetFrames() const { return m_frames; }

    // The frame that is open, null when none.
    XCfgFrame* GetHDlg() const { return m_frame; }
    void SetHDlg(XCfgFrame* frame) { m_frame = frame; }

    // The node's page, made on first use (MakeDialog(0), then Update(0)).
    XCfgPage* Dialog(XCfgData* node);

    void SetConfigFileName(const char* title);
    const std::string& GetConfigFileName() const { return m_title; }
    void SetHelpID(uint32_t id) { m_helpId = id; }
    uint32_t GetHelpID() const { return m_helpId; }
    void SetHelpFile(const std::string& file) { m_helpFile = file; }
    const std::string& GetHelpFile() const { return m_helpFile; }

    const std::vector<XCfgData*>& GetDefList() const { return m_defList; }
    const std::vector<XCfgData*>& GetDynList() const { return m_dynList; }

    // The factory of this manager's frames (not owned); without one the
    // process-wide factory that the program installs.
    void SetFrameFactory(XCfgFrameFactory* factory) { m_factory = factory; }
    XCfgFrameFactory* GetFrameFactory() const;
    static void SetDefaultFrameFactory(XCfgFrameFactory* factory);

private:
    int Register(std::vector<XCfgData*>& topList, XCfgData* node, XCfgData* parent,
                 const char* name);
    // The list that holds the node: its parent's children, else the dynamic,
    // else the default list; null when none does.
    std::vector<XCfgData*>* ListHolding(XCfgData* node);
    void RemoveFromFrames(XCfgData* node);
    bool IsDefault(const XCfgData* node) const;

    struct Loading;
    // Stores or loads the lists, then the map when asked. A load that fails
    // leaves the lists and the map as they were and frees what it read.
    void Transfer(CArchive& ar, std::initializer_list<std::vector<XCfgData*>*> lists, bool withMap);
    void StoreList(CArchive& ar, const std::vector<XCfgData*>& list);
    void StoreMap(CArchive& ar);
    void LoadList(CArchive& ar, std::vector<XCfgData*>& list, Loading& loading);
    void LoadMap(CArchive& ar, Loading& loading);

    std::string m_title;
    XCfgFrame* m_frame = nullptr;
    std::vector<XCfgData*> m_defList;
    std::vector<XCfgData*> m_dynList;
    std::vector<XCfgFrame*> m_frames;
    std::map<uint16_t, std::unique_ptr<XCfgData>> m_defMap;
    uint32_t m_helpId = 0;
    std::string m_helpFile;
    XCfgFrameFactory* m_factory = nullptr;
};
