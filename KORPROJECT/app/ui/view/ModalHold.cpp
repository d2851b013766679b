#include "KORPROJECT/app/ui/view/ModalHold.h"

#include "KORPROJECT/remote/ui/IdleRule.h"

namespace {

remote::IdleRule* g_rule = nullptr;

}  // namespace

CModalHold::CModalHold(remote::IdleRule::Cause cause) : m_rule(g_rule), m_cause(cause)
{
    if (m_rule) m_rule->Hold(m_cause);
}

CModalHold::~CModalHold()
{
    if (m_rule) m_rule->Release(m_cause);
}

void CModalHold::Bind(remote::IdleRule* rule)
{
    g_rule = rule;
}
