#pragma once

#include "VASKO32/ui/dialog/Dialog.h"

#include <cstdint>

class QComboBox;
class QListWidget;
class VkChannel;
class VkDeviceList;
class VkDeviceMgr;

// Picks one channel of one device of the list for a new indicator. Both
// lists are sorted by their texts, without regard to case.
class DlgChooseMeasQuant : public CDialog {
public:
    static constexpr int kIdDevices = 1011;
    static constexpr int kIdChannels = 8008;

    DlgChooseMeasQuant(QWidget* parent, VkDeviceMgr* deviceMgr, VkDeviceList* devices);

    // Null unless the dialog ended with OK.
    VkChannel* GetChannel() const { return m_pChannel; }
    uint32_t GetDeviceId() const { return m_deviceId; }

    void accept() override;
    void reject() override;

private:
    void OnInitDialog();
    void OnDeviceChanged(int index);
    void FillChannels(uint32_t deviceId);

    VkDeviceMgr* m_pDeviceMgr;
    VkDeviceList* m_pDeviceList;
    VkChannel* m_pChannel = nullptr;
    uint32_t m_deviceId = 0;
    QComboBox* m_devices;
    QListWidget* m_channels;
};
