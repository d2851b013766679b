#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A combo box as the dialog objects keep it: entries with item data, the
// selection, and the maps from value to list index and back.
class ZEB_EXPORT CComboList {
public:
    // Inserts at index (appends when index is past the end); returns the index used.
    int Insert(int index, const std::string& text, DWORD data);
    int Add(const std::string& text, DWORD data) { return Insert(Count(), text, data); }
    void Clear();

    int Count() const { return int(m_Items.size()); }
    const std::string& TextAt(int index) const;
    DWORD DataAt(int index) const;
    // The first entry with that item data, or -1.
    int IndexOfData(DWORD data) const;
    // The entry with that text, or -1.
    int IndexOfText(const std::string& text) const;

    int GetCurSel() const { return m_Selected; }
    void SetCurSel(int index) { m_Selected = index >= 0 && index < Count() ? index : -1; }
    // Item data of the selection; 0xFFFFFFFF when none is selected.
    DWORD SelectedData() const;
    std::string SelectedText() const;

private:
    std::vector<std::pair<std::string, DWORD>> m_Items;
    int m_Selected = -1;
};

// The settings dialog of one kind of connection, as the connection frame
// dialog shows it: variables, controls' state and data exchange. Its window
// is a view that the user interface registers.
class ZEB_EXPORT CConnectionDlg {
public:
    using View = std::function<void(CConnectionDlg& dialog, void* parent)>;

    virtual ~CConnectionDlg() = default;
    CConnectionDlg(const CConnectionDlg&) = delete;
    CConnectionDlg& operator=(const CConnectionDlg&) = delete;

    static void SetView(View view);

    virtual int TemplateId() const = 0;
    // With save the variables take the controls' values; else the controls
    // show the variables.
    virtual void UpdateData(bool save) = 0;

    bool IsEnabled(int controlId) const;

    // Fills the lists; the configuration then sets the variables and calls
    // ShowWindow.
    void Create() { OnInitDialog(); }
    // The window, when the user interface registered a view.
    void ShowWindow(void* parent);

protected:
    CConnectionDlg() = default;
    virtual void OnInitDialog() {}
    void Enable(int controlId, bool enabled) { m_Enabled[controlId] = enabled; }

private:
    std::map<int, bool> m_Enabled;
};

// The lists and fallbacks of the serial settings.
namespace korqdev {

// COM 1 to COM 4 with item data 1 to 4.
void FillPortList(CComboList& list);
// The ten baud rates from 300 to 115200, item data the rate.
void FillBaudList(CComboList& list);
// Select the value's entry: a port not listed selects COM 1, a rate not
// listed 19200, a line name not listed the first entry.
void SelectPort(CComboList& list, int port);
void SelectBaud(CComboList& list, int baud);
void SelectLine(CComboList& list, const std::string& name);
// The modem lines of the system: each name at the position of its device
// index, item data the index.
void FillLineList(CComboList& list);

}  // namespace korqdev
