#include "VASKO32/ui/status/VkStatusDialog.h"

#include "VASKO32/ui/status/StatusDialogWindow.h"

#include <QCoreApplication>

ZEB_IMPLEMENT_SERIAL(VkStatusDialog, VkSingleton, CRuntimeClass::kNoSchema)

VkStatusDialog* VkStatusDialog::Instance()
{
    return static_cast<VkStatusDialog*>(VkSingleton::Instance(&runtimeClass));
}

VkStatusDialog::VkStatusDialog() : m_sender(this) {}

VkStatusDialog::~VkStatusDialog()
{
    // At process exit the application may be gone already; then no window
    // can report any more either.
    if (QCoreApplication::instance()) QObject::disconnect(m_windowGone);
}

StatusDialogWindow* VkStatusDialog::CreateWindow(QWidget* parent)
{
    auto* window = new StatusDialogWindow(parent);
    window->UpdateData(false);
    QObject::disconnect(m_windowGone);
    m_windowGone = QObject::connect(window, &QObject::destroyed, [this] { m_sender.ReportUpdate(0); });
    return window;
}
