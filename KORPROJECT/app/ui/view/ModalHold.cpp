#include "KORPROJECT/app/ui/view/ModalHold.h"

#include "KORPROJECT/remote/ui/IdleRule.h"

namespace {

remote::IdleRule* g_rule = nullptr;

}  // namespace

CModalHold::CModalHold() : m_rule(g_rule)
{
    if (m_rule) m_rule->Hold();
}

CModalHold::~CModalHold()
{
    if (m_rule) m_rule->Release();
}

void CModalHold::Bind(remote::IdleRule* rule)
{
    g_rule = rule;
}
