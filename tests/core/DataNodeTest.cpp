// The data tree: links, look-ups by name, structural changes, values and clones.

#include "core/DataNode.h"
#include "core/Text.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using datatest::Dump;

std::unique_ptr<DataNode> Parsed(const char* text)
{
    auto doc = std::make_unique<DataNode>("doc");
    EXPECT_TRUE(doc->ParseText(text));
    return doc;
}

// Every link agrees with its neighbours: prev/next mirror each other, parents and the last child.
void ExpectConsistent(const DataNode* node)
{
    const DataNode* prev = nullptr;
    for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
        EXPECT_EQ(c->Parent(), node);
        EXPECT_EQ(c->Prev(), prev);
        ExpectConsistent(c);
        prev = c;
    }
    EXPECT_EQ(node->LastChild(), prev);
    // And back again from the last child to the first, which has nothing before it.
    const DataNode* next = nullptr;
    for (const DataNode* c = node->LastChild(); c; c = c->Prev()) {
        EXPECT_EQ(c->Next(), next);
        next = c;
    }
    EXPECT_EQ(node->FirstChild(), next);
}

TEST(DataNodeTest, ReadsItsStructure)
{
    auto doc = Parsed("a ( x, y, z )\nb\nleaf\n");
    DataNode* a = doc->FindChild("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ChildCount(), 3);
    EXPECT_STREQ(a->Value(), "x");
    EXPECT_STREQ(doc->FindChild("leaf")->Value("none"), "none");
    EXPECT_STREQ(a->ChildName(2, "d"), "z");
    EXPECT_STREQ(a->ChildName(3, "d"), "d");
    EXPECT_EQ(a->ChildAt(3), nullptr);
    EXPECT_EQ(a->ChildAt(-1), nullptr);
    EXPECT_EQ(DataNode::SiblingIndex(a->ChildAt(2)), 2);
    EXPECT_EQ(DataNode::SiblingIndex(nullptr), -1);
    std::vector<DataNode*> children{doc.get()};
    a->GetChildren(children);
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[3], a->ChildAt(2));
    ExpectConsistent(doc.get());
}

TEST(DataNodeTest, FindChildMatchesWholeNamesExactly)
{
    auto doc = Parsed("speed 1\nSpeed 2\nspeedy 3\n'' 4\nspeed 5\n");
    EXPECT_STREQ(doc->FindChild("speed")->Value(), "1");
    EXPECT_STREQ(doc->FindChild("Speed")->Value(), "2");
    EXPECT_EQ(doc->FindChild("spee"), nullptr);
    EXPECT_EQ(doc->FindChild("SPEED"), nullptr);
    EXPECT_STREQ(doc->FindChild("")->Value(), "4");
    EXPECT_EQ(doc->FindChild(static_cast<const char*>(nullptr)), nullptr);
    DataNode* first = doc->FindChild("speed");
    DataNode* second = first->FindNextSibling("speed");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->Value(), "5");
    EXPECT_EQ(second->FindPrevSibling("speed"), first);
    EXPECT_EQ(second->FindNextSibling("speed"), nullptr);
}

TEST(DataNodeTest, RemovingRelinksTheNeighbours)
{
    auto doc = Parsed("a\nb\nc\nd\n");
    DataNode* b = doc->RemoveChild(doc->FindChild("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->Next(), nullptr);
    EXPECT_EQ(b->Prev(), nullptr);
    EXPECT_EQ(Dump(doc.get()), "a c d");
    EXPECT_EQ(doc->FindChild("a")->Next(), doc->FindChild("c"));
    delete b;

    DataNode* a = doc->RemoveChildNamed("a");
    EXPECT_STREQ(doc->FirstChild()->Name(), "c");
    DataNode* d = doc->RemoveChildNamed("d");
    EXPECT_EQ(doc->LastChild(), doc->FirstChild());
    // Removing what is not a child changes nothing.
    EXPECT_EQ(doc->RemoveChild(a), nullptr);
    EXPECT_EQ(doc->RemoveChildNamed(nullptr), nullptr);
    EXPECT_EQ(doc->RemoveChildNamed("zz"), nullptr);
    EXPECT_EQ(Dump(doc.get()), "c");
    ExpectConsistent(doc.get());
    delete a;
    delete d;
}

TEST(DataNodeTest, ReplaceWithTakesThePlaceAmongSiblings)
{
    for (const char* target : {"a", "b", "c"}) {
        SCOPED_TRACE(target);
        auto doc = Parsed("a\nb\nc\n");
        DataNode* old = doc->FindChild(target);
        auto* fresh = new DataNode("new");
        EXPECT_EQ(old->ReplaceWith(fresh), old);
        EXPECT_EQ(old->Parent(), nullptr);
        std::string expected = std::string("a b c").replace(std::string("a b c").find(target), 1, "new");
        EXPECT_EQ(Dump(doc.get()), expected);
        ExpectConsistent(doc.get());
        EXPECT_EQ(fresh->ReplaceWith(fresh), nullptr);
        delete old;
    }
    DataNode loose("loose");
    DataNode other("other");
    EXPECT_EQ(loose.ReplaceWith(&other), nullptr);
}

// Each edit at the front, the middle and the end of a list, and on an only child, leaves links that
// read the same both ways, and a node appended after it lands last.
TEST(DataNodeTest, EditsAtEitherEndKeepTheLinksForAppending)
{
    struct Case {
        const char* text;
        const char* edit;    // "remove", "replace" or "move" (to the other parent "z")
        const char* target;  // the child of "p" edited
        const char* expected;
    };
    const Case cases[] = {
        {"p ( a, b, c )\nz\n", "remove", "a", "p{b c end} z"},
        {"p ( a, b, c )\nz\n", "remove", "b", "p{a c end} z"},
        {"p ( a, b, c )\nz\n", "remove", "c", "p{a b end} z"},
        {"p a\nz\n", "remove", "a", "p{end} z"},
        {"p ( a, b, c )\nz\n", "replace", "a", "p{new b c end} z"},
        {"p ( a, b, c )\nz\n", "replace", "c", "p{a b new end} z"},
        {"p a\nz\n", "replace", "a", "p{new end} z"},
        {"p ( a, b )\nz x\n", "move", "b", "p{a end} z{x b}"},
        {"p ( a, b )\nz x\n", "move", "a", "p{b end} z{x a}"},
        {"p a\nz\n", "move", "a", "p{end} z{a}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.target + " of " + c.text);
        auto doc = Parsed(c.text);
        DataNode* p = doc->FindChild("p");
        DataNode* target = p->FindChild(c.target);
        ASSERT_NE(target, nullptr);
        const std::string edit = c.edit;
        if (edit == "remove")
            delete p->RemoveChild(target);
        else if (edit == "replace")
            delete target->ReplaceWith(new DataNode("new"));
        else
            doc->FindChild("z")->AppendChild(target);
        ExpectConsistent(doc.get());
        p->AppendChild(new DataNode("end"));
        EXPECT_EQ(Dump(doc.get()), c.expected);
        ExpectConsistent(doc.get());
        EXPECT_EQ(DataNode::SiblingIndex(p->LastChild()), p->ChildCount() - 1);
        EXPECT_EQ(p->LastChild()->FindPrevSibling("end"), nullptr);
    }
}

// Comments, the own-line mark and a meta block share one record a node makes only when it needs
// it: each keeps its own value whatever the others do.
TEST(DataNodeTest, CommentsMetaAndOwnLineKeepTheirOwnValues)
{
    auto doc = Parsed("#? version 2\n# about a\na # after a\n  b 2\nc\n");
    ASSERT_NE(doc->GetMeta(), nullptr);
    EXPECT_EQ(Dump(doc->GetMeta()), "version{2}");
    DataNode* a = doc->FindChild("a");
    EXPECT_EQ(a->LeadingComment(), "# about a\n");
    EXPECT_EQ(a->TrailingComment(), "# after a");
    DataNode* b = doc->FindPath("a.b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->OwnLine());
    EXPECT_EQ(b->LeadingComment(), "");
    DataNode* c = doc->FindChild("c");
    EXPECT_FALSE(c->OwnLine());
    c->SetComment("# later\n");
    c->SetTrailingComment("# end");
    EXPECT_FALSE(c->OwnLine());
    EXPECT_EQ(c->LeadingComment(), "# later\n");
    b->SetComment("# on b\n");
    EXPECT_TRUE(b->OwnLine());
    EXPECT_EQ(b->TrailingComment(), "");
    // The meta block goes with ClearChildren; the root's comments stay.
    doc->SetComment("# top\n");
    doc->ClearChildren();
    EXPECT_EQ(doc->GetMeta(), nullptr);
    EXPECT_EQ(doc->LeadingComment(), "# top\n");
    doc->SetMeta(new DataNode("#?"));
    EXPECT_NE(doc->GetMeta(), nullptr);
    doc->SetMeta(nullptr);
    EXPECT_EQ(doc->GetMeta(), nullptr);
    EXPECT_EQ(doc->LeadingComment(), "# top\n");
}

TEST(DataNodeTest, AppendChildMovesANodeThatHasAParent)
{
    auto doc = Parsed("a ( x, y )\nb\n");
    DataNode* x = doc->FindPath("a.x");
    doc->FindChild("b")->AppendChild(x);
    EXPECT_EQ(Dump(doc.get()), "a{y} b{x}");
    ExpectConsistent(doc.get());
}

TEST(DataNodeTest, SettingValuesReplacesOnlyTheValue)
{
    DataNode node("n");
    node.SetInt("lap", 3);
    EXPECT_EQ(Dump(&node), "lap{3}");
    node.FindChild("lap")->SetComment("# laps\n");
    node.SetInt("lap", 4);
    EXPECT_EQ(Dump(&node), "lap{4}");
    EXPECT_EQ(node.FindChild("lap")->LeadingComment(), "# laps\n");

    node.SetFloat("half", 0.5f);
    node.SetFloat("big", 1e20f);
    node.SetBool("on", false);
    node.SetString("name", "a b");
    node.SetValue("tree", Parsed("x y")->RemoveChildNamed("x"));
    EXPECT_STREQ(node.GetString("half", ""), "0.5");
    // The exponent's width is the formatter's; the value is what counts.
    char expectedBig[16];
    SafeSnprintf(expectedBig, sizeof expectedBig, "%g", static_cast<double>(1e20f));
    EXPECT_STREQ(node.GetString("big", ""), expectedBig);
    EXPECT_FLOAT_EQ(static_cast<float>(std::atof(node.GetString("big", ""))), 1e20f);
    EXPECT_STREQ(node.GetString("on", ""), "false");
    EXPECT_EQ(Dump(&node), "lap{4} half{0.5} big{" + std::string(expectedBig) + "} on{false} name{<a b>} tree{x{y}}");
}

TEST(DataNodeTest, FindOrCreateChildAppendsOnlyWhenAsked)
{
    DataNode node("n");
    EXPECT_EQ(node.FindOrCreateChild("a", false), nullptr);
    DataNode* a = node.FindOrCreateChild("a", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(node.FindOrCreateChild("a", true), a);
    EXPECT_EQ(node.ChildCount(), 1);
}

TEST(DataNodeTest, CloneCopiesNamesAndStructureOnly)
{
    auto doc = Parsed("# lead\n#? meta\na ( b c, d ) # trailing\n");
    DataNode* a = doc->FindChild("a");
    std::unique_ptr<DataNode> copy(a->Clone());
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(Dump(copy.get()), "b{c} d");
    EXPECT_EQ(copy->LeadingComment(), "");
    EXPECT_EQ(copy->TrailingComment(), "");
    std::unique_ptr<DataNode> root(doc->Clone());
    EXPECT_EQ(root->GetMeta(), nullptr);
    ExpectConsistent(root.get());
}

// Destroying or clearing a document also frees its meta node (checked under the sanitizers).
TEST(DataNodeTest, ClearChildrenKeepsNameAndComments)
{
    auto doc = Parsed("#? m\na b\n# tail\n");
    doc->ClearChildren();
    EXPECT_EQ(doc->FirstChild(), nullptr);
    EXPECT_EQ(doc->LastChild(), nullptr);
    EXPECT_EQ(doc->GetMeta(), nullptr);
    EXPECT_STREQ(doc->Name(), "doc");
    EXPECT_EQ(doc->LeadingComment(), "# tail\n");
    doc->SetMeta(new DataNode("#?"));
    doc->SetMeta(new DataNode("#?"));
}

TEST(DataNodeTest, ConstructRootBuildsInPlace)
{
    alignas(DataNode) unsigned char storage[sizeof(DataNode)];
    DataNode* root = DataNode::ConstructRoot(storage, "Resource/Data");
    EXPECT_STREQ(root->Name(), "Resource/Data");
    root->SetInt("x", 1);
    root->~DataNode();
}

}  // namespace
