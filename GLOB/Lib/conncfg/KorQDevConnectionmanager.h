#pragma once

#include "COMM/core/CommTypes.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "PLATFORM/Export.h"
#include "VASKO32/timer/VkTimerSrv.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPort;
class DeviceTurn;

// Kinds of port the manager makes; any other value makes none.
enum PortTypTp : int {
    PortTypProfibusDP = 1,
    PortTypSerial = 2,
    PortTypTAPI = 3,
    PortTypTCP = 5,
};

// Sets of connection types a program offers.
enum ApplicationTp : int {
    ApplicationSerialModemRedir = 1,
    ApplicationDevices = 2,
    ApplicationParametrisation = 3,
};

// One shared port: the devices on it count their uses.
struct PortInfoTp {
    std::unique_ptr<CPort> port;
    DWORD count = 0;
    std::vector<BYTE> slaves;  // Profibus slave addresses, else empty
    std::shared_ptr<DeviceTurn> line;  // a serial line's turn, else null
};

// What the devices of the process share: their connection configurations,
// the ports (one per line, counted), the connection types the program offers
// and the timer service of the automatic transfers. One instance, made by the
// first GetInstance and deleted when the last user lets go; only creation,
// count and deletion are guarded, all else runs on the user-interface thread.
class ZEB_EXPORT CKorQDevConnectionmanager {
public:
    static CKorQDevConnectionmanager* GetInstance();
    // Drops one use (all of them with all) and deletes the instance at 0.
    static void CleanUp(bool all);

    void SetApplicationFilter(ApplicationTp app);
    void AddFilter(KorQConnectionTypeTp type);
    void ClearFilterList();
    const std::list<int>& GetFilterList() const { return m_Filter; }

    // A new configuration of the type, kept in the list.
    CConnectionCfg* GetConnectionCfg(KorQConnectionTypeTp type);
    // The configuration that the device document names, with its keys read.
    CConnectionCfg* GetConnectionCfg(const std::string& file);
    // 2 when the configuration is not in the list, else deletes it: 0.
    DWORD DeleteConnectionCfg(CConnectionCfg* cfg);
    // A configuration of the type with cfg's address (and, between serial
    // and fixed serial, its line settings); cfg is deleted.
    CConnectionCfg* ChangeConnectionCfg(CConnectionCfg* cfg, KorQConnectionTypeTp type);
    size_t ConfigurationCount() const { return m_Configurations.size(); }
    // The user picks the connection in the connection frame dialog, which
    // starts from cfg (null: no configuration yet; cfg lets its connection and
    // port go first). On OK the chosen configuration, kept in the list, and a
    // cfg that was not chosen is deleted; on cancel cfg.
    CConnectionCfg* Configure(CConnectionCfg* cfg);
    // A configuration the user picks; null when the dialog is cancelled.
    CConnectionCfg* GetConnectionCfg();
    // A new configuration of the type with default settings, not kept in the list.
    static std::unique_ptr<CConnectionCfg> NewConnectionCfg(KorQConnectionTypeTp type);

    // The port of that definition, shared and counted; null when it cannot be made.
    CPort* GetPort(const std::string& name, PortTypTp type);
    void ReleasePort(const std::string& name);
    // The turn of the serial line that a shared port of that name talks on;
    // null for another kind or an unknown name. Ports of one line (one COM
    // port at different rates, say) share it.
    std::shared_ptr<DeviceTurn> LineTurn(const std::string& name) const;
    // The Profibus slaves found on a shared port's board; null for an unknown name.
    const std::vector<BYTE>* GetSlaves(const std::string& name) const;

    VkTimerSrv& GetTimerServer() { return m_TimerSrv; }

    static DWORD ReferenceCount();

protected:
    CKorQDevConnectionmanager() = default;
    ~CKorQDevConnectionmanager();

    CConnectionCfg* GetPBConnectionCfg(const std::string& file);
    CConnectionCfg* GetSerialConnectionCfg(const std::string& file);
    CConnectionCfg* GetModemConnectionCfg(const std::string& file);
    CConnectionCfg* GetRedirConnectionCfg(const std::string& file);
    CConnectionCfg* GetFixedSerialConnectionCfg(const std::string& file);
    bool CreateNewPort(const std::string& name, PortTypTp type, PortInfoTp* info);

private:
    CConnectionCfg* Imported(CConnectionCfg* cfg, const std::string& file);
    CConnectionCfg* Keep(CConnectionCfg* cfg);
    // The line's turn that its ports share, made for the first.
    std::shared_ptr<DeviceTurn> SharedLineTurn(const std::string& line);

    static CKorQDevConnectionmanager* m_pInst;
    static DWORD m_RefCntr;
    static std::mutex m_KorQDevConnManMtx;

    std::list<CConnectionCfg*> m_Configurations;  // owned by their devices
    std::list<int> m_Filter;
    std::map<std::string, std::unique_ptr<PortInfoTp>> m_Ports;
    std::map<std::string, std::weak_ptr<DeviceTurn>> m_Lines;  // by line, while a port talks on it
    VkTimerSrv m_TimerSrv;
};
