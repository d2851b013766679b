/*
 * Lays out the connection dialog in fixed pixels and keeps it in step with its
 * CConnectionFrameDlg. A type picked in the combo box goes to the dialog object first; then the
 * page that object now shows, looked up among this window's children, replaces the previous one
 * over the frame. Page settings reach their own object as they change, while the address stays in
 * its field until accept() reads it. The constructor therefore fills the combo box, builds the
 * controls and hands over the window before the first OnSelChange().
 */
#include "Lib/ui/dialogs/ConnectionFrameView.h"

#include "Lib/ui/dialogs/ConnectionPageView.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace korqdev::ui;

namespace {

constexpr uint32_t kHelpId = 0x20000 + CConnectionFrameDlg::kTemplate;  // the dialog's own topic

constexpr QRect kFrameRect(10, 44, 380, 230);
constexpr int kMargin = 10;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 90;
constexpr int kLabelWidth = 118;
constexpr int kFieldLeft = 130;
constexpr int kAddressWidth = 60;
constexpr int kSpinWidth = 20;

QRect ToQRect(const CRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

// CRect's right and bottom lie one past the last pixel, while QRect::right() is x + width - 1.
// Adding the width gives 10 + 380 = 390, where right() would give 389.
CRect ToCRect(const QRect& rect)
{
    return CRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

}  // namespace

ConnectionFrameView::ConnectionFrameView(CConnectionFrameDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(CConnectionFrameDlg::kTemplate));
    setWindowTitle(plat::Cp1252ToQString("Ger\xE4tev" "erbindung einstellen"));
    // right() is the last pixel inside the frame, 389, so the width is 389 + 1 + 10 = 400.
    const int width = kFrameRect.right() + 1 + kMargin;
    Label(this, "Ger\xE4tev" "erbindung:", CConnectionFrameDlg::kIdTypeLabel)
        ->setGeometry(kMargin, kMargin, kLabelWidth, kRowHeight);
    m_Types = Named(new QComboBox(this), CConnectionFrameDlg::kIdType);
    m_Types->setGeometry(kFieldLeft, kMargin, width - kFieldLeft - kMargin, kRowHeight);
    for (int i = 0; i < m_Dlg.m_Types.Count(); ++i)
        m_Types->addItem(plat::Cp1252ToQString(m_Dlg.m_Types.TextAt(i)));
    m_Types->setCurrentIndex(m_Dlg.m_Types.GetCurSel());
    auto* frame = Named(new QFrame(this), CConnectionFrameDlg::kIdFrame);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(kFrameRect);

    const int addressTop = kFrameRect.bottom() + 1 + kMargin;
    Label(this, "Ger\xE4te" "adresse:", CConnectionFrameDlg::kIdAddressLabel)
        ->setGeometry(kMargin, addressTop, kLabelWidth, kRowHeight);
    QLineEdit* address = Edit(this, CConnectionFrameDlg::kIdAddress);
    address->setGeometry(kFieldLeft, addressTop, kAddressWidth, kRowHeight);
    BuddySpin(this, CConnectionFrameDlg::kIdSpin, address, CConnectionFrameDlg::kMinAddress,
              CConnectionFrameDlg::kMaxAddress)
        ->setGeometry(kFieldLeft + kAddressWidth, addressTop, kSpinWidth, kRowHeight);

    const int buttonTop = addressTop + kRowHeight + kMargin;
    QPushButton* ok = Button(this, CModalDialog::kIdOk, "OK");
    QPushButton* cancel = Button(this, CModalDialog::kIdCancel, "Abbrechen");
    QPushButton* help = HelpCommandButton(this, kHelpId);
    QPushButton* buttons[] = {ok, cancel, help};
    // Right-aligned in steps of 100: with a width of 400 the buttons start at 100, 200 and 300,
    // and the last one ends 10 before the edge.
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(width - (3 - i) * (kButtonWidth + kMargin), buttonTop, kButtonWidth, kRowHeight);
    ok->setDefault(true);
    setFixedSize(width, buttonTop + kRowHeight + kMargin);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    UpdateData(false);
    m_Dlg.SetWindow(this);
    OnSelChange();
    // Connected after the explicit call, so that setting the start index above does not run the
    // handler before the frame and the address field exist.
    connect(m_Types, &QComboBox::currentIndexChanged, this, [this] { OnSelChange(); });
}

void ConnectionFrameView::OnSelChange()
{
    // Read before m_Dlg.OnSelChange(), as is the first flag below, because that call moves the
    // dialog object on to the new type.
    CConnectionDlg* previous = m_Dlg.ShownDlg();
    // Only the first selection puts an address into the field: what the user
    // typed stays when the type changes.
    const bool first = m_Dlg.ShownCfg() == nullptr;
    m_Dlg.m_Types.SetCurSel(m_Types->currentIndex());
    m_Dlg.OnSelChange();
    // Hidden before the new page is shown, so that a page which is both previous and new ends up
    // visible.
    if (previous)
        if (ConnectionPageView* page = ConnectionPageView::Of(*previous, this))
            page->hide();
    if (CConnectionDlg* shown = m_Dlg.ShownDlg())
        if (ConnectionPageView* page = ConnectionPageView::Of(*shown, this)) {
            const QSize size = page->sizeHint();
            const CRect frame = ToCRect(GetDlgItem(CConnectionFrameDlg::kIdFrame)->geometry());
            page->setGeometry(ToQRect(CConnectionFrameDlg::PagePlace(frame, CSize(size.width(), size.height()))));
            // A child added to a window already on screen stays hidden until show(); raise() then
            // puts it above its siblings, the frame among them.
            page->show();
            page->raise();
        }
    for (int id : {CConnectionFrameDlg::kIdAddress, CConnectionFrameDlg::kIdAddressLabel, CConnectionFrameDlg::kIdSpin})
        GetDlgItem(id)->setVisible(m_Dlg.AddressShown());
    if (first)
        UpdateData(false);
}

void ConnectionFrameView::DoDataExchange(CDataExchange* dx)
{
    auto address = int32_t(m_Dlg.m_Address);
    DDX_Text(dx, CConnectionFrameDlg::kIdAddress, address);
    m_Dlg.m_Address = address;
}

void ConnectionFrameView::accept()
{
    // A failed exchange keeps the window open and m_Dlg.OnOK() uncalled.
    if (!UpdateData(true))
        return;
    m_Dlg.OnOK();
    CDialog::accept();
}

void ConnectionFrameView::reject()
{
    m_Dlg.OnCancel();
    CDialog::reject();
}
