#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/update/RbUpdateGenerator.h"

#include <vector>

class RbUpdateLink;
class RbUpdateMessage;
class RbUpdateSender;

// Listens to many senders at once, each through a link with an id of the
// evaluator's choice. Ids need not be unique. The links are owned.
class ZEB_EXPORT RbUpdateEvaluator : public RbUpdateGenerator {
    ZEB_DECLARE_CLASS(RbUpdateEvaluator)
public:
    virtual void CreateUpdateLink(int linkId, RbUpdateSender* sender);

protected:
    RbUpdateEvaluator();
    // Deletes every link; by then the links reach only the empty OnDeleteReceived.
    ~RbUpdateEvaluator() override;

    // Deletes the first link with that id, without OnDeleteReceived; an unknown
    // id does nothing.
    void DestroyUpdateLink(int linkId);
    // From a link's destructor: forgets the link and calls OnDeleteReceived.
    void OnLinkDeleted(RbUpdateLink* link, int linkId);

private:
    friend class RbUpdateLink;

    // The sender of that link has gone.
    virtual void OnDeleteReceived(int linkId);
    virtual void OnUpdateReceived(int linkId, CObject* master, RbUpdateMessage* message);
    virtual void OnUpdateReceived(int linkId, CObject* master, int code);

    std::vector<RbUpdateLink*>::iterator SearchLinkId(int linkId);

    std::vector<RbUpdateLink*> m_links;
};
