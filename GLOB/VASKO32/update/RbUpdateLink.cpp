/*
 * Passes the reports of one sender on to an evaluator, adding the link id and the sender's master
 * object. The link ends either with its sender, telling the evaluator, or through the evaluator,
 * which disconnects it before deleting it.
 */
#include "VASKO32/update/RbUpdateLink.h"

#include "VASKO32/update/RbUpdateEvaluator.h"
#include "VASKO32/update/RbUpdateSender.h"

ZEB_IMPLEMENT_DYNAMIC(RbUpdateLink, RbUpdateReceiver)

RbUpdateLink::RbUpdateLink(RbUpdateSender* sender, RbUpdateEvaluator* evaluator, int linkId)
    : RbUpdateReceiver(1), m_pEvaluator(evaluator), m_linkId(linkId)
{
    AttachTo(sender);  // complete now: the sender may report on another thread at once
}

RbUpdateLink::~RbUpdateLink()
{
    Detach();  // no report reaches the link from here on
    if (m_pEvaluator)
        m_pEvaluator->OnLinkDeleted(this, m_linkId);
}

void RbUpdateLink::DisconnectEvaluator()
{
    // With no sender there is no lock to take.
    if (!m_pSender) {
        m_pEvaluator = nullptr;
        return;
    }
    std::lock_guard lock(m_pSender->m_mutex);
    m_pEvaluator = nullptr;
}

void RbUpdateLink::OnUpdateReceived(RbUpdateMessage* message)
{
    // Null between DisconnectEvaluator and the link's deletion, while the sender may still report.
    if (m_pEvaluator)
        m_pEvaluator->OnUpdateReceived(m_linkId, m_pSender->GetMasterObject(), message);
}

void RbUpdateLink::OnUpdateReceived(int code)
{
    if (m_pEvaluator)
        m_pEvaluator->OnUpdateReceived(m_linkId, m_pSender->GetMasterObject(), code);
}
