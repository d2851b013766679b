// The auto mode of a connection: attach, detach, and what the port thread asks.
#include "COMM/connections/AutoMode.h"
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "WVS/sync/StackCS.h"

using namespace comm;

void CConnection::GetAutoModeObject(CAutoMode*& m)
{
    CStackCS lock(m_ConnCS);
    m = m_pAutoMode;
}

DWORD CConnection::ActivateAutoMode(CAutoMode* m, bool owns)
{
    if (!m)
        return kInvalidArgument;
    CStackCS lock(m_ConnCS);
    if (m_pAutoMode)
        return kWrongState;
    if (m_Locked)
        return kConnectionLocked;
    if (!m_Jobs.empty())
        return kJobsQueued;
    m_pAutoMode = m;
    m_OwnsAutoMode = owns;
    return kOk;
}

DWORD CConnection::DeactivateAutoMode(bool deleteIt)
{
    CStackCS lock(m_ConnCS);
    CAutoMode* am = m_pAutoMode;
    if (!am)
        return kOk;
    DWORD reason = kOk;
    if (!am->CanBeDestroyed(reason))
        return reason;
    // The port thread may be running one of its requests right now.
    if (m_pPort && m_pPort->Serving(nullptr, am))
        return kWrongState;
    if (deleteIt) {
        // Destroy detaches it through DeactivateAutoMode(false) on this
        // thread, which holds our lock already.
        if (DWORD err = am->Destroy())
            return err;
    }
    m_pAutoMode = nullptr;
    m_OwnsAutoMode = false;
    if (m_pPort)
        m_pPort->TriggerPortEv(kTriggerInitOptAutoMode);
    return kOk;
}

bool CConnection::NextAutoModeRequest(int& hold, CAutoMode*& am, CGlbMem*& request, CommResTp*& record)
{
    // Under our lock, so the auto mode cannot be detached and deleted meanwhile.
    CStackCS lock(m_ConnCS);
    hold = 0;
    am = m_pAutoMode;
    request = nullptr;
    record = nullptr;
    if (!am)
        return false;
    am->GetNextRequestToSend(hold, request, record);
    if (!request || !record)
        return false;
    // Marked while our lock is held: DeactivateAutoMode sees the mark and
    // cannot delete the auto mode while the port runs its request.
    if (m_pPort)
        m_pPort->SetServing(this, am);
    return true;
}

bool CConnection::AutoModeBlocksClose()
{
    CStackCS lock(m_ConnCS);
    return m_pAutoMode && !m_pAutoMode->CanBeDestroyed();
}
