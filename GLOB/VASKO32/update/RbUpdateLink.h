#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/update/RbUpdateReceiver.h"

class RbUpdateEvaluator;

// Forwards the updates of one sender to an evaluator, with its link id and the
// sender's master object. Goes with its sender.
class ZEB_EXPORT RbUpdateLink : public RbUpdateReceiver {
    ZEB_DECLARE_CLASS(RbUpdateLink)
public:
    RbUpdateLink(RbUpdateSender* sender, RbUpdateEvaluator* evaluator, int linkId);
    // Tells a still connected evaluator that the link is gone.
    ~RbUpdateLink() override;

    void OnUpdateReceived(RbUpdateMessage* message) override;
    void OnUpdateReceived(int code) override;

    // Neither reports nor the link's destruction reach the evaluator from
    // here on; waits for a report in flight to finish.
    void DisconnectEvaluator();
    int IsLinkId(int id) const { return id == m_linkId ? 1 : 0; }

private:
    RbUpdateEvaluator* m_pEvaluator;  // guarded by the sender's lock while attached
    int m_linkId;
};
