#include "KORPROJECT/app/ui/view/ModalHold.h"

#include "KORPROJECT/remote/ui/GuiHandOver.h"

namespace {

remote::GuiHandOver* g_handOver = nullptr;

}  // namespace

CModalHold::CModalHold() : m_handOver(g_handOver)
{
    if (m_handOver) m_handOver->EnterModal();
}

CModalHold::~CModalHold()
{
    if (m_handOver) m_handOver->LeaveModal();
}

void CModalHold::Bind(remote::GuiHandOver* handOver)
{
    g_handOver = handOver;
}
