#include "KORPROJECT/app/ui/frame/ActionCmdUI.h"

#include "PLATFORM/ui/text/Cp1252.h"

#include <QAction>
#include <QLabel>

void CActionCmdUI::Enable(bool on)
{
    m_action->setEnabled(on);
}

void CActionCmdUI::SetCheck(int check)
{
    m_action->setCheckable(true);
    m_action->setChecked(check != 0);
}

void CActionCmdUI::SetText(const std::string& text)
{
    m_action->setText(plat::Cp1252ToQString(text));
}

void CPaneCmdUI::Enable(bool on)
{
    m_pane->setEnabled(on);
}

// A pane has no check mark; a pushed-in look is all it could show.
void CPaneCmdUI::SetCheck(int check)
{
    m_pane->setFrameShadow(check ? QFrame::Sunken : QFrame::Plain);
}

void CPaneCmdUI::SetText(const std::string& text)
{
    m_pane->setText(plat::Cp1252ToQString(text));
}
