#include "VASKO32/config/XCfgData.h"

#include "PLATFORM/archive/Archive.h"
#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/entry/Resources.h"

ZEB_IMPLEMENT_SERIAL(XCfgData, CObject, 1)

namespace {

constexpr char kStringReference = '\xFF';

}  // namespace

XCfgData::XCfgData(uint32_t id, const char* name)
{
    if (name) {
        SetName(std::string(name));
        return;
    }
    std::string text = id != 0 ? vasko32::LoadResString(id) : std::string();
    m_name = text.empty() ? "XCfgData" : std::move(text);
}

XCfgData::XCfgData(const XCfgData& other) : CObject(other), m_name(other.m_name)
{
}

XCfgData::~XCfgData()
{
    DeleteDialog();
}

void XCfgData::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_name << m_parent;
        ar.WriteCount(static_cast<uint32_t>(m_children.size()));
        for (XCfgData* child : m_children)
            ar << child;
    } else {
        ar >> m_name;
        // The parent encloses this node in the archive: read before it.
        m_parent = ar.ReadKnownObjectOf<XCfgData>();
        m_nameText.clear();
        LoadChildren(ar);
    }
}

void XCfgData::LoadChildren(CArchive& ar)
{
    // A child is new in the archive: one read before would be this node, one
    // of its ancestors (a tree that never ends) or a child of another node.
    const size_t first = m_children.size();
    try {
        for (uint32_t n = ar.ReadCount(); n > 0; --n) {
            if (XCfgData* child = ar.ReadNewObjectOf<XCfgData>())  // a null entry is no child
                m_children.push_back(child);
        }
    } catch (...) {
        // Nobody else holds what this node read: it goes with the failure.
        for (size_t i = first; i < m_children.size(); ++i)
            DeleteTree(m_children[i]);
        m_children.resize(first);
        throw;
    }
}

void XCfgData::DeleteTree(XCfgData* root)
{
    std::vector<XCfgData*> left{root};
    while (!left.empty()) {
        XCfgData* node = left.back();
        left.pop_back();
        left.insert(left.end(), node->m_children.begin(), node->m_children.end());
        delete node;
    }
}

void XCfgData::Update(int)
{
}

void XCfgData::Canceled()
{
}

bool XCfgData::IsStringReference() const
{
    return !m_name.empty() && m_name[0] == kStringReference;
}

const std::string& XCfgData::GetName()
{
    if (!IsStringReference())
        return m_name;
    if (m_nameText.empty()) {
        // A name cut short (as older files store ids whose high byte is 0)
        // reads the missing bytes as 0.
        const auto byteAt = [this](size_t i) {
            return i < m_name.size() ? static_cast<uint8_t>(m_name[i]) : 0u;
        };
        m_nameText = vasko32::LoadResString(byteAt(1) | byteAt(2) << 8);
    }
    return m_nameText;
}

void XCfgData::SetName(const std::string& name)
{
    if (name == m_name)
        return;
    m_name = name;
    NameChanged();
}

void XCfgData::SetName(uint16_t id)
{
    m_name = {kStringReference, static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
    NameChanged();
}

void XCfgData::NameChanged()
{
    m_nameText.clear();
    if (m_manager)
        m_manager->NotifyAllFrames(this);
}

uint16_t XCfgData::Id()
{
    return 0;
}

XCfgPage* XCfgData::MakeDialog(int)
{
    return nullptr;
}

void XCfgData::DeleteDialog()
{
    m_dialog.reset();
}

void XCfgData::TransferChildren(XCfgData* from)
{
    m_children = from->m_children;
    for (XCfgData* child : m_children)
        child->m_parent = this;
}
