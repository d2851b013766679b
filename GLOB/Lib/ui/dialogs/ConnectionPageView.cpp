/*
 * Builds the controls of one connection page and ties them to its dialog object in both
 * directions. The template id picks a Build method, whose helpers connect each change signal to a
 * field of the object and push a function onto m_Refresh that copies the field back. Refresh()
 * runs these in order, once at the end of construction and again after a new redirector kind or a
 * loaded device list. The connections hold references into the dialog object, so it has to outlive
 * the page. Show() creates a page inside a window, and Of() finds it there by the object's
 * address.
 */
#include "Lib/ui/dialogs/ConnectionPageView.h"

#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/conncfg/PBConnectionCfg.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <string>

using namespace korqdev::ui;

namespace {

constexpr int kSerialTemplate = 14002, kFixedSerialTemplate = 14006, kModemTemplate = 14003;
constexpr int kProfibusTemplate = 14001, kRedirTemplate = 14005;

constexpr const char* kDialogProperty = "connectionDlg";

using Refreshers = std::vector<std::function<void()>>;

QComboBox* Combo(QWidget* page, int id, CComboList& list, Refreshers& refresh)
{
    auto* box = Named(new QComboBox(page), id);
    QObject::connect(box, &QComboBox::currentIndexChanged, page, [&list](int index) { list.SetCurSel(index); });
    refresh.push_back([box, &list] {
        // Unblocked, clear() would send index -1 to the list and the first addItem() index 0, so a
        // selection of 2 would be lost before GetCurSel() is read below.
        const QSignalBlocker block(box);
        box->clear();
        for (int i = 0; i < list.Count(); ++i)
            box->addItem(plat::Cp1252ToQString(list.TextAt(i)), QVariant::fromValue(uint32_t(list.DataAt(i))));
        box->setCurrentIndex(list.GetCurSel());
    });
    return box;
}

QLineEdit* TextEdit(QWidget* page, int id, std::string& text, Refreshers& refresh)
{
    QLineEdit* edit = Edit(page, id);
    // textChanged also fires for setText(), which textEdited would not, so text set by a BuddySpin
    // reaches the object as well.
    QObject::connect(edit, &QLineEdit::textChanged, page, [edit, &text] { text = TextOf(edit); });
    refresh.push_back([edit, &text] {
        // The text comes from the object, so blocking keeps it from being converted and written
        // back over itself.
        const QSignalBlocker block(edit);
        SetText(edit, text);
    });
    return edit;
}

// A click stores exactly 0 or 1, while refreshing takes any nonzero value as checked.
QCheckBox* Check(QWidget* page, int id, const char* cp1252, int& checked, Refreshers& refresh)
{
    auto* box = Named(new QCheckBox(plat::Cp1252ToQString(cp1252), page), id);
    QObject::connect(box, &QCheckBox::toggled, page, [&checked](bool on) { checked = on ? 1 : 0; });
    refresh.push_back([box, &checked] {
        const QSignalBlocker block(box);
        box->setChecked(checked != 0);
    });
    return box;
}

// Button 11014's result: the modem entry could not be written.
void ReportConfigure(DWORD result)
{
    if (result != 0)
        korqdev::ShowErrorBox(result);
}

}  // namespace

ConnectionPageView::ConnectionPageView(CConnectionDlg& dlg, QWidget* parent) : QWidget(parent), m_Dlg(dlg)
{
    setObjectName(QString::number(dlg.TemplateId()));
    // Stored as a void* made from the CConnectionDlg base, the same form Of() builds, so that both
    // variants compare by one address.
    setProperty(kDialogProperty, QVariant::fromValue(static_cast<void*>(&dlg)));
    switch (dlg.TemplateId()) {
    case kSerialTemplate:
        BuildSerial(true);
        break;
    case kFixedSerialTemplate:
        BuildSerial(false);
        break;
    case kModemTemplate:
        BuildModem();
        break;
    case kProfibusTemplate:
        BuildProfibus();
        break;
    case kRedirTemplate:
        BuildRedirector();
        break;
    default:
        break;  // no connection: an empty page
    }
    // Every named control follows the object's enabling.
    m_Refresh.push_back([this] {
        // Pushed after the Build method's functions, so enabling is set last, on controls already
        // filled. A label made without an id has an empty object name, fails toInt() and is left
        // as it is, as are inner widgets whose names are no numbers.
        for (QWidget* control : findChildren<QWidget*>()) {
            bool numeric = false;
            const int id = control->objectName().toInt(&numeric);
            if (numeric)
                control->setEnabled(m_Dlg.IsEnabled(id));
        }
    });
    // The Build methods leave combo boxes and edits empty; they are filled here before
    // adjustSize() measures the page.
    Refresh();
    adjustSize();
}

void ConnectionPageView::Show(CConnectionDlg& dlg, void* parent)
{
    // The parent widget owns the page and deletes it, so the pointer is not kept; Of() gets it
    // back later. The cast checks nothing, so parent has to point to a QWidget.
    if (parent)
        new ConnectionPageView(dlg, static_cast<QWidget*>(parent));
}

ConnectionPageView* ConnectionPageView::Of(const CConnectionDlg& dlg, const QWidget* window)
{
    // Only a page carries its dialog object; the class has no meta-object of its own to cast by.
    const QVariant wanted = QVariant::fromValue(const_cast<void*>(static_cast<const void*>(&dlg)));
    // Direct children are enough, since Show() makes the window the page's parent. A child without
    // the property returns an invalid variant, which does not match.
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(kDialogProperty) == wanted)
            return static_cast<ConnectionPageView*>(child);
    return nullptr;
}

void ConnectionPageView::Refresh()
{
    for (auto& refresh : m_Refresh)
        refresh();
}

void ConnectionPageView::BuildSerial(bool withBaud)
{
    auto* grid = new QGridLayout(this);
    // Two dialog classes share this layout, and the object has to be one of them: fixed is used
    // whenever serial is null.
    auto* serial = dynamic_cast<CSerialConnectionDlg*>(&m_Dlg);
    auto* fixed = dynamic_cast<CFixedSerialConnectionDlg*>(&m_Dlg);
    CComboList& port = serial ? serial->m_Port : fixed->m_Port;
    int& echo = serial ? serial->m_EchoCheck : fixed->m_EchoCheck;
    grid->addWidget(Label(this, "Schnittstelle"), 0, 0);
    grid->addWidget(Combo(this, CSerialConnectionDlg::kIdPort, port, m_Refresh), 0, 1);
    // Template 14006 passes false and gets no baud rate; the echo box keeps its place in row 2
    // either way.
    if (withBaud && serial) {
        grid->addWidget(Label(this, "Baudrate"), 1, 0);
        grid->addWidget(Combo(this, CSerialConnectionDlg::kIdBaud, serial->m_Baud, m_Refresh), 1, 1);
    }
    grid->addWidget(Check(this, CSerialConnectionDlg::kIdEcho, "mit spiegelndem RS485-Adapter", echo, m_Refresh), 2, 0,
                    1, 2);
}

void ConnectionPageView::BuildModem()
{
    // The static cast relies on template id 14003, by which the constructor chose this method,
    // belonging to a CModemConnectionDlg.
    auto& modem = static_cast<CModemConnectionDlg&>(m_Dlg);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(this, "Modem:"), 0, 0);
    grid->addWidget(Combo(this, CModemConnectionDlg::kIdLine, modem.m_Line, m_Refresh), 0, 1);
    QPushButton* configure = Button(this, CModemConnectionDlg::kIdConfigure, "Modem konfigurieren");
    grid->addWidget(configure, 0, 2);
    grid->addWidget(Label(this, "Telefon-Nummer:"), 1, 0);
    grid->addWidget(TextEdit(this, CModemConnectionDlg::kIdPhone, modem.m_PhoneEdit, m_Refresh), 1, 1, 1, 2);
    connect(configure, &QPushButton::clicked, this, [this, &modem] { ReportConfigure(modem.OnConfigure(this)); });
}

void ConnectionPageView::BuildProfibus()
{
    auto& pb = static_cast<CPBConnectionDlg&>(m_Dlg);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(this, "Board-Nummer:"), 0, 0);
    // The arrows added below have no connection to the object: they set this edit's text, and its
    // change signal updates m_BoardEdit.
    QLineEdit* board = TextEdit(this, CPBConnectionDlg::kIdBoard, pb.m_BoardEdit, m_Refresh);
    grid->addWidget(board, 0, 1);
    grid->addWidget(BuddySpin(this, CPBConnectionDlg::kIdSpin, board, CPBConnectionDlg::kFirstBoard,
                              CPBConnectionDlg::kLastBoard),
                    0, 2);
}

void ConnectionPageView::BuildRedirector()
{
    using D = CReDirConnectionDlg;
    auto& redir = static_cast<D&>(m_Dlg);
    auto* grid = new QGridLayout(this);
    // The position is the kind's number, 0 for LAN, 1 for Seriell and 2 for Modem. It is passed to
    // OnKind() and compared with m_KindRadio, so the order here is fixed.
    const std::pair<int, const char*> kinds[] = {{D::kIdLan, "LAN"}, {D::kIdSerial, "Seriell"}, {D::kIdModem, "Modem"}};
    QRadioButton* radios[3];
    for (int kind = 0; kind < 3; ++kind) {
        radios[kind] = Named(new QRadioButton(plat::Cp1252ToQString(kinds[kind].second), this), kinds[kind].first);
        grid->addWidget(radios[kind], 0, kind);
        // setChecked() does not emit clicked, so the Refresh() in this handler cannot call it
        // again.
        connect(radios[kind], &QRadioButton::clicked, this, [this, &redir, kind] {
            redir.OnKind(kind);
            Refresh();
        });
    }
    // Copies the array of pointers, as the local one ends with this method. The buttons exclude
    // each other through their common parent: going from kind 0 to 1, unchecking 0 has no effect
    // by itself, and checking 1 then clears it.
    m_Refresh.push_back([radios, &redir] {
        for (int kind = 0; kind < 3; ++kind)
            radios[kind]->setChecked(kind == redir.m_KindRadio);
    });
    grid->addWidget(Label(this, "IP-Adresse", D::kIdIPLabel), 1, 0);
    grid->addWidget(TextEdit(this, D::kIdIPAddress, redir.m_IPEdit, m_Refresh), 1, 1, 1, 2);
    grid->addWidget(Label(this, "Schnittstelle", D::kIdPortLabel), 2, 0);
    grid->addWidget(Combo(this, D::kIdPort, redir.m_Port, m_Refresh), 2, 1);
    grid->addWidget(Label(this, "Baudrate", D::kIdBaudLabel), 3, 0);
    grid->addWidget(Combo(this, D::kIdBaud, redir.m_Baud, m_Refresh), 3, 1);
    grid->addWidget(Label(this, "Modem:", D::kIdLineLabel), 4, 0);
    grid->addWidget(Combo(this, D::kIdLine, redir.m_Line, m_Refresh), 4, 1);
    QPushButton* configure = Button(this, D::kIdConfigure, "Modem konfigurieren");
    grid->addWidget(configure, 4, 2);
    grid->addWidget(Label(this, "Telefon-Nummer:", D::kIdPhoneLabel), 5, 0);
    grid->addWidget(TextEdit(this, D::kIdPhone, redir.m_PhoneEdit, m_Refresh), 5, 1, 1, 2);
    grid->addWidget(Label(this, "Ger\xE4te" "adresse"), 6, 0);
    grid->addWidget(Combo(this, D::kIdDevices, redir.m_Devices, m_Refresh), 6, 1);
    QPushButton* load = Button(this, D::kIdLoadDevices, "Ger\xE4te" "liste laden");
    grid->addWidget(load, 6, 2);
    connect(configure, &QPushButton::clicked, this, [this, &redir] { ReportConfigure(redir.OnConfigure(this)); });
    connect(load, &QPushButton::clicked, this, [this, &redir] {
        // The combo box does not follow the object's device list by itself, so the page is
        // refreshed after loading.
        redir.LoadDeviceList();
        Refresh();
    });
}
