/*
 * Keeps one heap-allocated link per CreateUpdateLink call and turns what arrives over it into
 * virtual calls carrying the link id. A link ends in one of two ways: DropLink removes it
 * silently, or its sender's destruction deletes it, and OnLinkDeleted passes that on through
 * OnDeleteReceived.
 */
#include "VASKO32/update/RbUpdateEvaluator.h"

#include "VASKO32/update/RbUpdateLink.h"

#include <algorithm>

ZEB_IMPLEMENT_DYNAMIC(RbUpdateEvaluator, RbUpdateGenerator)

RbUpdateEvaluator::RbUpdateEvaluator() = default;

RbUpdateEvaluator::~RbUpdateEvaluator()
{
    Detach();
}

void RbUpdateEvaluator::Detach()
{
    while (!m_links.empty())
        DropLink(m_links.begin());
}

void RbUpdateEvaluator::CreateUpdateLink(int linkId, RbUpdateSender* sender)
{
    m_links.push_back(new RbUpdateLink(sender, this, linkId));
}

void RbUpdateEvaluator::DestroyUpdateLink(int linkId)
{
    const auto entry = SearchLinkId(linkId);
    if (entry != m_links.end())
        DropLink(entry);
}

void RbUpdateEvaluator::DropLink(std::vector<RbUpdateLink*>::iterator entry)
{
    RbUpdateLink* link = *entry;
    // Off the list before the delete, so m_links does not hold a dangling pointer.
    m_links.erase(entry);
    link->DisconnectEvaluator();  // waits for a report in flight over the link
    delete link;
}

void RbUpdateEvaluator::OnLinkDeleted(RbUpdateLink* link, int linkId)
{
    // A link that is no longer listed is simply not found, but OnDeleteReceived still runs with
    // its id.
    const auto entry = std::find(m_links.begin(), m_links.end(), link);
    if (entry != m_links.end())
        m_links.erase(entry);
    OnDeleteReceived(linkId);
}

std::vector<RbUpdateLink*>::iterator RbUpdateEvaluator::SearchLinkId(int linkId)
{
    return std::find_if(m_links.begin(), m_links.end(),
                        [linkId](const RbUpdateLink* link) { return link->IsLinkId(linkId); });
}

void RbUpdateEvaluator::OnDeleteReceived(int)
{
}

void RbUpdateEvaluator::OnUpdateReceived(int, CObject*, RbUpdateMessage*)
{
}

void RbUpdateEvaluator::OnUpdateReceived(int, CObject*, int)
{
}
