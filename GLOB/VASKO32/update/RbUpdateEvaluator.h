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
    // Detaches, if the derived destructor has not done so.
    ~RbUpdateEvaluator() override;

    // Deletes every link, without OnDeleteReceived, once a report in flight
    // over it has finished. A derived class that hears senders reporting on
    // other threads calls it first in its destructor, so that no report
    // reaches it half destroyed.
    void Detach();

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
    // Takes the link off the list and deletes it without calling back.
    void DropLink(std::vector<RbUpdateLink*>::iterator entry);

    std::vector<RbUpdateLink*> m_links;
};
