/*
 * Lets the user pick a device and then one of its channels. Opening the dialog selects the first
 * device and lists its channels; a later change of device fills the list anew. The result
 * m_pChannel gets a channel only in accept and is cleared by reject, so callers read it after the
 * dialog has ended.
 */
#include "KORPROJECT/displays/grfx/DlgChooseMeasQuant.h"

#include "KORPROJECT/displays/grfx/DialogControls.h"
#include "KORPROJECT/displays/grfx/DisplayDevice.h"
#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/channel/LinkId.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/device/VkDevice.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/device/VkDeviceMgr.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

namespace {

// The place of a new text among sorted ones, behind equal ones.
template <class TextAt>
int SortedPosition(int count, TextAt textAt, const QString& text)
{
    // Passing equal texts keeps them in the order they came. A new "ib" among "Ia" and "Ic" lands
    // at 1.
    int at = 0;
    while (at < count && QString::compare(textAt(at), text, Qt::CaseInsensitive) <= 0) ++at;
    return at;
}

}  // namespace

DlgChooseMeasQuant::DlgChooseMeasQuant(QWidget* parent, VkDeviceMgr* deviceMgr, VkDeviceList* devices)
    : CDialog(parent), m_pDeviceMgr(deviceMgr), m_pDeviceList(devices)
{
    setWindowTitle(plat::Cp1252ToQString("Messgr\xF6\xDF" "e ausw\xE4hlen"));
    setFixedSize(300, 280);
    AddStatic(this, "Messger\xE4t:", QRect(10, 10, 200, 18));
    m_devices = new QComboBox(this);
    NameControl(m_devices, kIdDevices);
    m_devices->setGeometry(10, 30, 200, 22);
    AddStatic(this, "Messgr\xF6\xDF" "en:", QRect(10, 60, 200, 18));
    m_channels = new QListWidget(this);
    NameControl(m_channels, kIdChannels);
    m_channels->setGeometry(10, 80, 200, 190);
    connect(AddButton(IDOK, "OK", QRect(220, 30, 70, 24)), &QPushButton::clicked, this, &QDialog::accept);
    connect(AddButton(IDCANCEL, "Abbrechen", QRect(220, 60, 70, 24)), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(m_channels, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // Filled before the signal is connected: the first insert into an empty combo box already
    // changes its current index and would fill the channels too early.
    OnInitDialog();
    connect(m_devices, &QComboBox::currentIndexChanged, this, &DlgChooseMeasQuant::OnDeviceChanged);
}

// Centred on the screen's free area, wherever that starts.
void DlgChooseMeasQuant::OnInitDialog()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        move(free.left() + (free.width() - width()) / 2, free.top() + (free.height() - height()) / 2);
    }
    for (VkDeviceInfo* info = m_pDeviceList->GetFirst(); info; info = m_pDeviceList->GetNext()) {
        const VkDevice* device = m_pDeviceMgr->GetDevice(info->GetID());
        // Listed devices that the manager does not know are left out.
        if (!device) continue;
        const QString name = plat::Cp1252ToQString(device->GetName());
        const int at = SortedPosition(m_devices->count(), [this](int i) { return m_devices->itemText(i); }, name);
        // The id travels with the entry, since sorting breaks the link between its position and
        // the device list.
        m_devices->insertItem(at, name, QVariant::fromValue<uint32_t>(info->GetID()));
    }
    if (m_devices->count() == 0) return;
    // Inserts in front of the current entry push its index up, so the first one is chosen
    // explicitly.
    m_devices->setCurrentIndex(0);
    m_deviceId = m_devices->itemData(0).value<uint32_t>();
    FillChannels(m_deviceId);
}

void DlgChooseMeasQuant::OnDeviceChanged(int index)
{
    // A combo box reports -1 when it has no current entry.
    if (index < 0) return;
    m_deviceId = m_devices->itemData(index).value<uint32_t>();
    FillChannels(m_deviceId);
}

// Channels with an odd packed id are the event variants of others.
void DlgChooseMeasQuant::FillChannels(uint32_t deviceId)
{
    m_channels->clear();
    DisplayDevice* device = DisplayDeviceOf(m_pDeviceMgr->GetDevice(deviceId));
    if (!device) return;
    for (VkChnGroup* group : device->GetChannelList()) {
        if (fnReMapID(group->GetID()) & 1) continue;
        const QString text = plat::Cp1252ToQString(group->Description());
        const int at =
            SortedPosition(m_channels->count(), [this](int i) { return m_channels->item(i)->text(); }, text);
        auto* item = new QListWidgetItem(text);
        // Cast to VkChannel* before void*, because accept casts the void* back to VkChannel*; both
        // ends have to name the same type.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(static_cast<VkChannel*>(group))));
        m_channels->insertItem(at, item);
    }
}

void DlgChooseMeasQuant::accept()
{
    const QListWidgetItem* chosen = m_channels->currentItem();
    // The current item can have the focus without being selected, so both are checked. Returning
    // without the base call keeps the dialog open.
    if (!chosen || !chosen->isSelected()) {
        AfxMessageBox(grfx::LoadString(grfx::kStrChooseChannel), MB_OK);
        m_pChannel = nullptr;
        return;
    }
    m_deviceId = m_devices->currentData().value<uint32_t>();
    m_pChannel = static_cast<VkChannel*>(chosen->data(Qt::UserRole).value<void*>());
    CDialog::accept();
}

void DlgChooseMeasQuant::reject()
{
    m_pChannel = nullptr;
    CDialog::reject();
}
