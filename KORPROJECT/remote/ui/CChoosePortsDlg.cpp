/*
 * Lets the user tick the interfaces on which the server waits for requests, and whether it starts
 * with the program. ChoosePorts takes the items from the proxy, runs the dialog and hands them
 * back only after OK. Until then the ticks live in the tree's rows alone; accept copies them into
 * m_Items. The start option goes another way: it is read from the profile, moved to and from its
 * check box by UpdateData, and written back by accept.
 */
#include "KORPROJECT/remote/ui/CChoosePortsDlg.h"

#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/TitleRoom.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace remote {

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kUseRedirector = "UseRedirector";
constexpr uint32_t kHelpId = 0x20000 + CChoosePortsDlg::IDD;

// The literals hold umlauts as single Cp1252 bytes, such as \xE4, which Qt would misread as UTF-8
// if it were given them directly.
QString Text(const char* cp1252) { return plat::Cp1252ToQString(cp1252); }

// Stores the control's id as its object name, in decimal, and returns the widget so that the call
// can wrap its creation.
template <typename Widget>
Widget* Named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace

CChoosePortsDlg::CChoosePortsDlg(RedirSrvProxy::ItemCollection items, QWidget* parent)
    : CDialog(parent), m_Items(std::move(items))
{
    setWindowTitle(Text("Kommunikations-Server konfigurieren"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(Text("W\xE4hlen Sie Schnittstellen aus, an denen auf Auftr\xE4ge von externen PCs "
                                  "gewartet wird (TCP/IP ist immer aktiviert)."),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_pList = Named(new QTreeWidget(this), kListId);
    m_pList->setHeaderHidden(true);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Reads m_Items, since items has been moved from. One row per item in the same order: accept
    // relies on this to match them by index.
    for (const auto& item : m_Items) {
        auto* row = new QTreeWidgetItem(m_pList, {Text(item.lineName.c_str())});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_pList);

    auto* choice = new QHBoxLayout;
    auto* all = Named(new QPushButton(Text("&Alle ausw\xE4hlen"), this), kAllId);
    auto* none = Named(new QPushButton(Text("&Keine ausw\xE4hlen"), this), kNoneId);
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });
    choice->addWidget(all);
    choice->addWidget(none);
    layout->addLayout(choice);

    // No member keeps this check box; its id is what ties it to m_UseRedirector in DoDataExchange.
    layout->addWidget(Named(new QCheckBox(Text("Server bei Programmstart aktivieren"), this), kUseRedirectorId));

    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(Text("OK"), this), kOkId);
    auto* cancel = Named(new QPushButton(Text("Abbrechen"), this), kCancelId);
    auto* help = Named(new QPushButton(Text("Hilfe"), this), kHelpButtonId);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CChoosePortsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CChoosePortsDlg::reject);
    connect(help, &QPushButton::clicked, this, [] { plat::ShowHelp(plat::GetAppHelpFile(), kHelpId); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // Brings the stored number down to 0 or 1: 5 gives 1, while 0, -1 or a missing entry gives 0.
    m_UseRedirector = plat::GetProfileInt(kSettings, kUseRedirector, 0) > 0 ? 1 : 0;
}

void CChoosePortsDlg::showEvent(QShowEvent* event)
{
    // Moves m_UseRedirector into the check box, which the constructor leaves unset.
    UpdateData(false);
    plat::KeepTitleWhole(this);
    CDialog::showEvent(event);
}

void CChoosePortsDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kUseRedirectorId, m_UseRedirector);
}

void CChoosePortsDlg::CheckAll(bool checked)
{
    for (int k = 0; k < m_pList->topLevelItemCount(); ++k)
        m_pList->topLevelItem(k)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CChoosePortsDlg::accept()
{
    // If the exchange fails, the dialog stays open and neither the items nor the profile have
    // changed.
    if (!UpdateData(true))
        return;
    // Row k belongs to item k; the second bound keeps the index inside m_Items.
    for (int k = 0; k < m_pList->topLevelItemCount() && k < int(m_Items.size()); ++k)
        m_Items[size_t(k)].checked = m_pList->topLevelItem(k)->checkState(0) == Qt::Checked ? 1 : 0;
    // Written before the dialog closes, so the profile is up to date by the time ChoosePorts
    // passes the items on.
    plat::WriteProfileInt(kSettings, kUseRedirector, m_UseRedirector ? 1 : 0);
    CDialog::accept();
}

void ChoosePorts(RedirSrvProxy& proxy, QWidget* parent)
{
    CChoosePortsDlg dialog(proxy.MakeItems(), parent);
    // After a cancel the proxy isn't told anything, and the dialog's copy of the items goes away
    // with it.
    if (dialog.exec() == QDialog::Accepted)
        proxy.TakeChoice(dialog.Items());
}

}  // namespace remote
