/*
 * Lets the user choose a kind of connection and fills the chosen configuration from its page.
 * OnInitDialog gathers one candidate for each offered kind that the manager's filter admits, using
 * the initial configuration for its own kind and new ones for the rest. OnSelChange makes the page
 * of the selected candidate, and OnOK reads it back. The new candidates belong to this dialog
 * until it ends, when the chosen one passes to the caller.
 */
#include "Lib/conncfg/ConnectionFrameDlg.h"

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"

#include <algorithm>

namespace {

// The order in which the types are offered.
constexpr KorQConnectionTypeTp kOffered[] = {ConnTypeNone,        ConnTypeProfibusDP, ConnTypeSerial,
                                             ConnTypeFixedSerial, ConnTypeModem,      ConnTypeRedirector};

bool HasAddress(KorQConnectionTypeTp type) { return type != ConnTypeNone && type != ConnTypeFixedSerial; }

// One axis: centred when the page is smaller, else spanning the frame less a
// unit at the start and the end (frame start - 1 vertically).
void Place(int32_t start, int32_t end, int32_t page, int32_t inset, int32_t& placedStart, int32_t& placedEnd)
{
    if (page < end - start) {
        // In a frame from 0 to 100, a page of 40 gives d = 30 and lies from 30 to 70. An odd gap
        // rounds down: a page of 41 gives 29 and gets 29 to 71.
        const int32_t d = (end - start - page) / 2;
        placedStart = start + d;
        placedEnd = end - d;
    } else {
        // A frame from 0 to 100 gives 1 to 99 across, where inset is 1, and -1 to 99 down, where
        // it is -1.
        placedStart = start + inset;
        placedEnd = end - 1;
    }
}

}  // namespace

CConnectionFrameDlg::CConnectionFrameDlg(CKorQDevConnectionmanager* manager, void* /*parent*/)
    : CModalDialog("CConnectionFrameDlg"), m_pManager(manager)
{
}

CConnectionFrameDlg::~CConnectionFrameDlg()
{
    // Done while the candidates all still exist. The initial and the chosen one outlive this
    // dialog and would otherwise keep a page made for its window.
    for (CConnectionCfg* cfg : m_Candidates)
        cfg->DeleteDlg();
    // The chosen one lives on with the caller.
    for (auto& made : m_Made)
        if (made.get() == m_pChosenCfg)
            (void)made.release();
}

void CConnectionFrameDlg::OnInitDialog()
{
    m_Types.Clear();
    m_Candidates.clear();
    m_Made.clear();
    // A device's own address, whatever type is shown first.
    if (m_pInitialCfg)
        m_Address = m_pInitialCfg->GetAddress();
    // -1 matches no offered kind, so without an initial configuration each candidate is made new.
    const int current = m_pInitialCfg ? int(m_pInitialCfg->GetConnectionType()) : -1;
    const std::list<int>& filter = m_pManager->GetFilterList();
    int initialIndex = 0;
    for (KorQConnectionTypeTp type : kOffered) {
        if (std::find(filter.begin(), filter.end(), int(type)) == filter.end())
            continue;
        CConnectionCfg* candidate = m_pInitialCfg;
        if (type == current) {
            initialIndex = m_Types.Count();
        } else {
            m_Made.push_back(CKorQDevConnectionmanager::NewConnectionCfg(type));
            candidate = m_Made.back().get();
        }
        m_Types.Add(candidate->GetTypeName(), DWORD(m_Candidates.size()));
        m_Candidates.push_back(candidate);
    }
    m_Types.SetCurSel(initialIndex);
}

CConnectionCfg* CConnectionFrameDlg::SelectedCfg() const
{
    // Without a selection this is 0xFFFFFFFF, which fails the bounds test and gives null.
    const DWORD index = m_Types.SelectedData();
    return index < m_Candidates.size() ? m_Candidates[index] : nullptr;
}

void CConnectionFrameDlg::OnSelChange()
{
    CConnectionCfg* candidate = SelectedCfg();
    if (!candidate)
        return;
    CConnectionDlg* dlg = candidate->CreateDlg(m_pWindow);
    m_AddressShown = HasAddress(candidate->GetConnectionType());
    // Only the first page shown may bring its address; after that m_Address stays as it is when
    // the kind changes.
    if (m_AddressShown && !m_pShownCfg)
        m_Address = candidate->GetAddress();
    m_pShownDlg = dlg;
    m_pShownCfg = candidate;
}

void CConnectionFrameDlg::OnOK()
{
    m_pChosenCfg = SelectedCfg();
    if (!m_pChosenCfg) {
        // Nothing offered: nothing changes.
        m_pChosenCfg = m_pInitialCfg;
        return;
    }
    // The controls' values must reach the page's variables before TakeDlgValues reads them.
    if (CConnectionDlg* dlg = m_pChosenCfg->GetDlg())
        dlg->UpdateData(true);
    m_pChosenCfg->TakeDlgValues();
    m_pChosenCfg->SetAddress(m_Address);
}

void CConnectionFrameDlg::OnCancel() { m_pChosenCfg = m_pInitialCfg; }

CRect CConnectionFrameDlg::PagePlace(const CRect& frame, const CSize& page)
{
    CRect place;
    Place(frame.left, frame.right, page.cx, 1, place.left, place.right);
    Place(frame.top, frame.bottom, page.cy, -1, place.top, place.bottom);
    return place;
}
