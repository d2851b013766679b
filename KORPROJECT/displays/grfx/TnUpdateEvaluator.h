#pragma once

#include "VASKO32/update/RbUpdateEvaluator.h"

#include <cstdint>

class GrfxElem;
class RbUpdateMessage;

// One update as it reached the evaluator.
class TnUpdateInfo : public CObject {
public:
    static constexpr uint32_t kIntegerUpdate = 1;
    static constexpr uint32_t kMessageUpdate = 2;

    TnUpdateInfo(int linkId, CObject* master, int hint, RbUpdateMessage* message)
        : m_linkId(linkId), m_master(master), m_hint(hint), m_message(message)
    {
    }

    // Kinds are only ever added.
    void AddKind(uint32_t kind) { m_kinds |= kind; }
    uint32_t GetKinds() const { return m_kinds; }
    int GetLinkId() const { return m_linkId; }
    CObject* GetMaster() const { return m_master; }
    int GetHint() const { return m_hint; }
    RbUpdateMessage* GetMessage() const { return m_message; }

private:
    uint32_t m_kinds = 0;
    int m_linkId;
    CObject* m_master;
    int m_hint;
    RbUpdateMessage* m_message;
};

// Linked to every channel of an indicator's group; hands each update to the
// indicator on the thread that reports it.
class TnUpdateEvaluator : public RbUpdateEvaluator {
public:
    explicit TnUpdateEvaluator(GrfxElem* owner) : m_owner(owner) {}
    ~TnUpdateEvaluator() override;

private:
    void OnUpdateReceived(int linkId, CObject* master, RbUpdateMessage* message) override;
    void OnUpdateReceived(int linkId, CObject* master, int hint) override;

    GrfxElem* m_owner;
};
