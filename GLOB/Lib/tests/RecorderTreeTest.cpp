/*
 * Flattens a default recorder's component tree into a list and compares it entry by entry with a
 * list built by hand in the same depth-first order. A second recursion over the same tree puts the
 * data managers through an update and a cancel and looks at the storage left behind. The last test
 * reads texts by id from the string table and needs no tree.
 */
#include "Recorder.h"

#include "Lib/entry/Resources.h"
#include "VASKO32/config/VkCfgCtr.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace korqdev;

// One visited component. The level counts from 0 at the root, so order and level together describe
// the shape of the tree.
struct Node {
    int level;
    std::string name;
    std::string className;
    int32_t type;
};

// GetType is reached through four concrete classes, so the casts are tried in turn. A component of
// another class counts as 0, which the expected list uses for containers and settings pages.
int32_t TypeOf(VkCfgComp* component)
{
    if (auto* c = dynamic_cast<KorContinuousRecording*>(component))
        return c->GetType();
    if (auto* d = dynamic_cast<KorDistortionRecording*>(component))
        return d->GetType();
    if (auto* o = dynamic_cast<KorBinaryOutput*>(component))
        return o->GetType();
    if (auto* w = dynamic_cast<KorWorkRecording*>(component))
        return w->GetType();
    return 0;
}

// Adds the component before its children, so a parent comes directly before its subtree and
// siblings keep their container's order.
void Walk(VkCfgComp* component, int level, std::vector<Node>& nodes)
{
    nodes.push_back(
        {level, component->GetName(), component->GetRuntimeClass()->m_name, TypeOf(component)});
    if (auto* container = dynamic_cast<VkCfgCtr*>(component))
        for (VkCfgComp* child : container->GetChildren()) {
            EXPECT_EQ(child->GetParent(), component);
            Walk(child, level + 1, nodes);
        }
}

TEST(RecorderTreeTest, ContainersAndComponentsInOrderWithNamesAndTypes)
{
    rectest::Recorder recorder;
    std::vector<Node> nodes;
    Walk(&recorder.Root(), 0, nodes);
    std::vector<Node> expected = {
        {0, "KORVEN Q", "KorQContainer", 0},
        {1, "Grundeinstellungen", "KorQContainer", 0},
        {2, "Ger\xE4teverbindung", "KorDevConnection", 0},
        {2, "Netzparameter", "KorPrConnection", 0},
        {2, "Bin\xE4rausgang  1", "KorBinaryOutput", 1},
        {2, "Bin\xE4rausgang  2", "KorBinaryOutput", 2},
        {2, "Sonstige Einstellungen", "KorCommon", 0},
        {1, "kontinuierliche Messung", "KorQContainer", 0},
    };
    const char* const continuous[] = {"Spannung",
                                      "Strom",
                                      "Frequenz",
                                      "Wirkleistung",
                                      "Blindleistung",
                                      "Scheinleistung",
                                      "Leistungsfaktor",
                                      "Symmetrie Strom und Spannung",
                                      "Flicker Kurzzeit",
                                      "Flicker Langzeit",
                                      "Oberschwingungsspannung",
                                      "Oberschwingungsstrom",
                                      "THD"};
    // Paired by position with the names above, so both lists must change together. The number 2 is
    // left out: "Strom" has type 3.
    const int32_t continuousTypes[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (size_t i = 0; i < std::size(continuous); ++i)
        expected.push_back({2, continuous[i], "KorContinuousRecording", continuousTypes[i]});
    expected.push_back({2, "Arbeit", "KorWorkRecording", 15});
    expected.push_back({1, "Messung bei St\xF6rung", "KorQContainer", 0});
    int32_t type = 16;
    // The event recordings reuse these names without the two Flicker entries: 11 of 13 remain and
    // take the types 16 to 26.
    for (const char* name : continuous) {
        if (std::string(name).rfind("Flicker", 0) == 0)
            continue;
        expected.push_back({2, name, "KorDistortionRecording", type});
        // 24 and 25 are the two "Oberschwingungs" recordings. Their child sits one level deeper
        // and uses up no type number.
        if (type == 24 || type == 25)
            expected.push_back({3, "Oberschwingungen", "DistHarmonic", 0});
        ++type;
    }
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].level, expected[i].level) << i;
        EXPECT_EQ(nodes[i].name, expected[i].name) << i;
        EXPECT_EQ(nodes[i].className, expected[i].className) << i;
        EXPECT_EQ(nodes[i].type, expected[i].type) << i;
    }
}

// Cancelling a page restores a backup made from the storage's run-time class.
void ExpectBackups(VkCfgComp* component)
{
    if (VkCfgDataMgr* data = component->GetCfgData()) {
        const VkCfgDataStorage* before = data->GetStorage();
        // The type_info lives as long as the program, so the reference still holds once the
        // storage it came from is deleted.
        const std::type_info& type = typeid(*before);
        data->Update(0);
        data->Canceled();  // deletes the storage it had
        // The old pointer is compared as an address and not followed, as its storage is gone. A
        // backup made as a base class would pass here but fail the type check below.
        EXPECT_NE(data->GetStorage(), before) << component->GetName() << ": no backup was made";
        EXPECT_EQ(typeid(*data->GetStorage()), type) << component->GetName();
    }
    if (auto* container = dynamic_cast<VkCfgCtr*>(component))
        for (VkCfgComp* child : container->GetChildren())
            ExpectBackups(child);
}

TEST(RecorderTreeTest, EveryStorageCanBeBackedUp)
{
    rectest::Recorder recorder;
    ExpectBackups(&recorder.Root());
}

TEST(RecorderTreeTest, StringsOfTheComponentsComeFromTheTable)
{
    EXPECT_EQ(LoadResString(kStrNetModeSinglePhase), "Einphasennetz");
    // The trailing blank is part of the string. The output names in the tree begin with it and
    // show two blanks before the number.
    EXPECT_EQ(LoadResString(kStrBinaryOutput), "Bin\xE4rausgang ");
    EXPECT_EQ(LoadResString(kStrRangeMessage),
              "Falsche Eingabe!\n\tDer Wert muss im Bereich\n\t%6.3f und %6.3f %s liegen.");
    EXPECT_EQ(LoadResString(1), "");
}

}  // namespace
