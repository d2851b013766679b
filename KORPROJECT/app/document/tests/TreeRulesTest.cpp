/*
 * Checks the rules for dropping, naming and printing. The first two need a project tree, so their
 * fixture starts with an empty project and the tests build small trees under its master. The print
 * header is worked out from two strings and is tested without a fixture.
 */
#include "DocumentFixture.h"

#include "KORPROJECT/app/document/ProjectPrintout.h"
#include "KORPROJECT/app/document/TreeDropRule.h"
#include "KORPROJECT/app/document/TreeNames.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"

namespace doctest {
namespace {

class TreeRulesTest : public DocumentTest {
protected:
    TreeRulesTest() { document->OnNewDocument(); }
    NvMaster& Master() { return *document->GetMaster(); }
};

TEST_F(TreeRulesTest, DropsGoOnlyIntoAnotherContainerOutsideTheDraggedSubtree)
{
    NvNode& a = AddNode(Master(), "A");
    NvNode& b = AddNode(a, "B");
    NvNode& c = AddNode(Master(), "C");
    NvDevice& d = AddDevice(b, "D");
    // The tree is master > A > B > D with C beside A, where D is a device. B may not go to A, its
    // parent already, but may go to the master one level further up.
    const struct {
        const char* what;
        NvComponent* dragged;
        NvComponent* target;
        bool allowed;
    } cases[] = {
        {"on empty space", &a, nullptr, false},
        {"on itself", &a, &a, false},
        {"on its child", &a, &b, false},
        {"on its grandchild", &a, &d, false},
        {"on a device", &c, &d, false},
        {"on its parent", &b, &a, false},
        {"on the master from below", &b, &Master(), true},
        {"a node on another node", &c, &b, true},
        {"a device on another node", &d, &c, true},
        {"a device on the master", &d, &Master(), true},
    };
    for (const auto& x : cases) EXPECT_EQ(CanDropOn(x.dragged, x.target), x.allowed) << x.what;
}

TEST_F(TreeRulesTest, NodeNamesCountTheNodesAndSkipNamesInUse)
{
    NvNode& first = AddNode(Master(), projectdoc::NewNodeName(Master()));
    EXPECT_EQ(first.GetName(), "Knoten1");
    AddNode(Master(), "Knoten2");  // renamed by the user; counted as a node too
    // Two nodes exist, so the count suggests 3.
    EXPECT_EQ(projectdoc::NewNodeName(first), "Knoten3");
    // Still two nodes, but the suggested Knoten3 is now taken, so the number goes on to 4.
    first.SetName("Knoten3");
    EXPECT_EQ(projectdoc::NewNodeName(first), "Knoten4") << "a direct child of the master has the name";
    NvNode& deep = AddNode(first, "x");
    // Three nodes suggest 4. Only this deeper node bears that name, so it is given out again.
    deep.SetName("Knoten4");
    EXPECT_EQ(projectdoc::NewNodeName(deep), "Knoten4") << "deeper names are not looked at";
    EXPECT_EQ(projectdoc::NewDeviceName(12), "Ger\xE4t 12");
}

TEST(PrintHeaderTextTest, ALongPathKeepsItsEnd)
{
    const std::string time = "07.03.25 14:05";
    EXPECT_EQ(projectdoc::PrintHeaderText("/p/Netz.prj", time), "/p/Netz.prj\t\t" + time);
    const std::string tail = "/Anlage 4/Netz.prj";
    // The path has 1 + 200 + 18 = 219 characters. Of the 127 in a header, 14 go to the time and 2
    // to the tabs, leaving 111, so the path loses its front.
    const std::string path = "/" + std::string(200, 'x') + tail;
    const std::string header = projectdoc::PrintHeaderText(path, time);
    EXPECT_EQ(header.size(), 127u);
    EXPECT_EQ(header.rfind("...", 0), 0u);
    EXPECT_NE(header.find(tail + "\t\t" + time), std::string::npos);
    // 127 - 2 - 14 = 111 characters, the longest path that stays whole.
    const std::string exact(127 - 2 - time.size(), 'y');
    EXPECT_EQ(projectdoc::PrintHeaderText(exact, time), exact + "\t\t" + time) << "127 fit";
}

}  // namespace
}  // namespace doctest
