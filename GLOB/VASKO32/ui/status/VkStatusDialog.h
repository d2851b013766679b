#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/singleton/VkSingleton.h"
#include "VASKO32/update/RbUpdateSender.h"

#include <QMetaObject>

class QWidget;
class StatusDialogWindow;

// The process's one status dialog: it makes the status window and tells its
// receivers, with update 0, when a window it made is destroyed.
class ZEB_EXPORT VkStatusDialog : public VkSingleton {
    ZEB_DECLARE_CLASS(VkStatusDialog)
public:
    static VkStatusDialog* Instance();
    ~VkStatusDialog() override;

    // A new modeless window (deleted when closed) with the given parent.
    StatusDialogWindow* CreateWindow(QWidget* parent);
    RbUpdateSender* GetSender() { return &m_sender; }

protected:
    VkStatusDialog();

private:
    RbUpdateSender m_sender;
    QMetaObject::Connection m_windowGone;
};
