/*
 * Keeps the entries and selection of combo boxes apart from any window, and fills and preselects
 * the port, baud rate and modem line lists. Values are looked up by item data or text, and the
 * index found becomes the selection. One registered view, guarded by a lock, shows every dialog
 * object.
 */
#include "Lib/conncfg/ConnectionDlg.h"

#include "COMM/ports/TAPIPort.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_viewLock;
CConnectionDlg::View g_view;

// TextAt returns a reference, so an index outside the list needs a string that outlives the call.
const std::string kConnectionDlgNoText;

constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kPortCount = 4;
constexpr int kFallbackBaud = 19200;
constexpr int kFallbackPort = 1;

}  // namespace

int CComboList::Insert(int index, const std::string& text, DWORD data)
{
    // With two entries, index 5 becomes 2 and index -1 becomes 0. The selected index is not
    // shifted, so fill a list before selecting in it.
    index = std::clamp(index, 0, Count());
    m_Items.insert(m_Items.begin() + index, {text, data});
    return index;
}

void CComboList::Clear()
{
    m_Items.clear();
    m_Selected = -1;
}

const std::string& CComboList::TextAt(int index) const
{
    return index >= 0 && index < Count() ? m_Items[size_t(index)].first : kConnectionDlgNoText;
}

DWORD CComboList::DataAt(int index) const
{
    return index >= 0 && index < Count() ? m_Items[size_t(index)].second : 0xFFFFFFFF;
}

int CComboList::IndexOfData(DWORD data) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_Items[size_t(i)].second == data)
            return i;
    return -1;
}

int CComboList::IndexOfText(const std::string& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_Items[size_t(i)].first == text)
            return i;
    return -1;
}

DWORD CComboList::SelectedData() const { return DataAt(m_Selected); }

std::string CComboList::SelectedText() const { return TextAt(m_Selected); }

void CConnectionDlg::SetView(View view)
{
    std::lock_guard guard(g_viewLock);
    g_view = std::move(view);
}

void CConnectionDlg::ShowWindow(void* parent)
{
    View view;
    {
        // Only the copy is made under the lock; a view that calls SetView or shows another dialog
        // would otherwise block on it.
        std::lock_guard guard(g_viewLock);
        view = g_view;
    }
    if (view)
        view(*this, parent);
}

bool CConnectionDlg::IsEnabled(int controlId) const
{
    const auto found = m_Enabled.find(controlId);
    // A control that was never set counts as enabled.
    return found == m_Enabled.end() || found->second;
}

namespace korqdev {

void FillPortList(CComboList& list)
{
    for (int port = 1; port <= kPortCount; ++port)
        list.Add("COM " + std::to_string(port), DWORD(port));
}

void FillBaudList(CComboList& list)
{
    for (int baud : kBaudRates)
        list.Add(std::to_string(baud), DWORD(baud));
}

void SelectPort(CComboList& list, int port)
{
    const int index = list.IndexOfData(DWORD(port));
    list.SetCurSel(index >= 0 ? index : list.IndexOfData(kFallbackPort));
}

void SelectBaud(CComboList& list, int baud)
{
    const int index = list.IndexOfData(DWORD(baud));
    // A rate of 14400 is not found, so 19200 at index 6 is selected; in an empty list both
    // searches give -1 and nothing is selected.
    list.SetCurSel(index >= 0 ? index : list.IndexOfData(kFallbackBaud));
}

void SelectLine(CComboList& list, const std::string& name)
{
    const int index = list.IndexOfText(name);
    list.SetCurSel(index >= 0 ? index : 0);
}

void FillLineList(CComboList& list)
{
    const DWORD count = CTAPIPort::GetNrOfDevs();
    for (DWORD i = 0; i < count; ++i) {
        std::string name;
        // A device without a readable name is left out and later ones move up: if device 1 of
        // three fails, device 2 lands at position 1 with item data 2. Take the device index from
        // the item data.
        if (CTAPIPort::GetDeviceName(i, name) == 0)
            list.Insert(int(i), name, i);
    }
}

}  // namespace korqdev
