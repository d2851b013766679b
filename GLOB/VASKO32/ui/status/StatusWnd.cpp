#include "VASKO32/ui/status/StatusWnd.h"

#include "VASKO32/ui/status/StatusDialogWindow.h"
#include "VASKO32/ui/status/VkStatusDialog.h"
#include "VASKO32/update/RbUpdateReceiver.h"

ZEB_IMPLEMENT_SERIAL(StatusWnd, VkSingleton, CRuntimeClass::kNoSchema)

// Hears the status dialog: whatever it reports, the window is gone.
class StatusWnd::WindowGone : public RbUpdateReceiver {
public:
    WindowGone(RbUpdateSender* sender, StatusWnd* status) : RbUpdateReceiver(sender, 0), m_status(status) {}
    void OnUpdateReceived(int) override { m_status->m_dialog = nullptr; }
    void OnUpdateReceived(RbUpdateMessage*) override { m_status->m_dialog = nullptr; }

private:
    StatusWnd* m_status;
};

StatusWnd* StatusWnd::Instance()
{
    return static_cast<StatusWnd*>(VkSingleton::Instance(&runtimeClass));
}

namespace {

// The singletons' cleaner deletes at exit only the one made last; this one
// goes by itself, whatever singleton came after it. Made after the
// singletons' statics, it runs before them.
StatusWnd* g_made = nullptr;

struct DeletedAtExit {
    ~DeletedAtExit() { delete g_made; }
};

}  // namespace

StatusWnd::StatusWnd()
{
    static DeletedAtExit atExit;
    g_made = this;
}

StatusWnd::~StatusWnd()
{
    if (g_made == this) g_made = nullptr;
}

void StatusWnd::Create(QWidget* parent)
{
    if (m_dialog) return;
    VkStatusDialog* dialog = VkStatusDialog::Instance();
    if (!dialog) return;
    m_dialog = dialog->CreateWindow(parent);
    if (!m_receiver) m_receiver = std::make_unique<WindowGone>(dialog->GetSender(), this);
}

int StatusWnd::ShowWindow(int show)
{
    if (!m_dialog) return 0;
    const int wasVisible = m_dialog->isVisible() ? 1 : 0;
    m_dialog->setVisible(show != 0);
    return wasVisible;
}

uint32_t StatusWnd::Append(const std::string& text)
{
    if (m_dialog) m_dialog->AppendLine(text);
    return 0;
}

std::string StatusWnd::GetText() const
{
    return m_dialog ? m_dialog->Text() : std::string();
}
