#include "KORPROJECT/displays/grfx/TnUpdateEvaluator.h"

#include "KORPROJECT/displays/grfx/GrfxElem.h"

// The links go first: that waits for an update in flight, after which no
// thread reads the owner any more.
TnUpdateEvaluator::~TnUpdateEvaluator()
{
    Detach();
    m_owner = nullptr;
}

void TnUpdateEvaluator::OnUpdateReceived(int linkId, CObject* master, RbUpdateMessage* message)
{
    TnUpdateInfo info(linkId, master, 0, message);
    info.AddKind(TnUpdateInfo::kMessageUpdate);
    if (m_owner) m_owner->OnUpdate(&info);
}

void TnUpdateEvaluator::OnUpdateReceived(int linkId, CObject* master, int hint)
{
    TnUpdateInfo info(linkId, master, hint, nullptr);
    info.AddKind(TnUpdateInfo::kIntegerUpdate);
    if (m_owner) m_owner->OnUpdate(&info);
}
