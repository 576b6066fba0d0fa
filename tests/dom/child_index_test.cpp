// Indexes of long child lists by an attribute's value: the lookups they
// serve give what the processor gives over the DOM as it is, through every
// kind of change. Each case indexes the list of /r (by scanning it twice),
// changes the document, and compares lookups with a fresh evaluation over
// the processor's wrapper of the DOM.
#include <functional>
#include <string>
#include <vector>

#include "dom/RzChildIndex.h"
#include "dom/RzXPath.h"
#include "dom_test_support.h"
#include "rzi/RzXMLData2.h"

namespace domtest {
namespace {

using rzxml_private::HandleAccess;

constexpr int kChildren = 100;

// <r> with kChildren children <c id="vN">, every tenth without id, every
// seventh sharing the id "dup", and some look-alikes that an id lookup of c
// must pass over or find: an element in a default namespace, a prefixed one,
// an id in a namespace, a text and a comment between them.
std::u16string ListDocument() {
    std::u16string text = u"<r xmlns:p='urn:p'>";
    for (int i = 0; i < kChildren; ++i) {
        const std::string digits = std::to_string(i);
        const std::u16string n(digits.begin(), digits.end());
        if (i % 10 == 3) {
            text += u"<c/>";
        } else if (i % 7 == 5) {
            text += u"<c id='dup' n='" + n + u"'/>";
        } else {
            text += u"<c id='v" + n + u"'/>";
        }
        if (i == 20) text += u"<c xmlns='urn:d' id='v20'/>";
        if (i == 30) text += u"<p:c id='v30'/>";
        if (i == 40) text += u"<c p:id='v40'/>t<!--k-->";
    }
    return text + u"</r>";
}

std::vector<std::string> Describe(const std::vector<xercesc::DOMNode*>& nodes) {
    std::vector<std::string> out;
    for (xercesc::DOMNode* n : nodes) {
        const CRzXMLNode2w node = HandleAccess::MakeNode(n);
        // The position among the parent's children tells equal-looking nodes apart.
        int position = 0;
        for (xercesc::DOMNode* s = n; s->getPreviousSibling(); s = s->getPreviousSibling()) ++position;
        out.push_back(N(node.GetSubset()) + "@" + std::to_string(position));
    }
    return out;
}

// The child of /r at a position (from 1), as a node and as an element.
CRzXMLNode2w Child(CRzXMLDocument2w& d, int position) {
    return d.SelectSingleNode(W("/r/node()[" + std::to_string(position) + "]"));
}
CRzXMLElement2w ChildElement(CRzXMLDocument2w& d, int position) { return CRzXMLElement2w(Child(d, position)); }

// The ids the lookups ask for: present, shared, missing, look-alikes, new.
const std::vector<std::string> kIds = {"v0", "v1", "v19", "v20", "v30", "v40", "v99", "dup", "", "none", "new"};

class ChildIndexTest : public DomTest {
protected:
    void SetUp() override { doc.LoadXML(W(ListDocument())); }

    using Reference = std::vector<xercesc::DOMNode*> (*)(const CRzXMLNode2w&, const wstring&);

    // Every id looked up, all nodes and the first one, against the processor
    // evaluating afresh (over its wrapper of the DOM unless told otherwise).
    void ExpectLookupsAsTheProcessor(const std::string& when, Reference reference = SelectAfresh) {
        for (const std::string& id : kIds) {
            const std::string expression = "/r/c[@id='" + id + "']";
            const std::vector<std::string> fresh = Describe(reference(doc, W(expression)));
            EXPECT_EQ(Describe(DOMNodes(doc.SelectNodes(W(expression)))), fresh) << when << ": " << expression;
            const CRzXMLNode2w first = doc.SelectSingleNode(W(expression));
            if (fresh.empty()) {
                EXPECT_TRUE(first == nullptr) << when << ": " << expression;
            } else {
                EXPECT_EQ(Describe({HandleAccess::Node(first)}).front(), fresh.front()) << when << ": " << expression;
            }
        }
    }
    // Two full scans of the list index it.
    void Index() {
        for (int i = 0; i < 2; ++i) doc.SelectNodes(W(u"/r/c[@id='none']"));
        ASSERT_EQ(rzxml_private::ChildIndexCount(HandleAccess::Node(doc)), 1u);
    }
};

TEST_F(ChildIndexTest, LookupsThroughTheIndexAreThoseOfTheProcessor) {
    ExpectLookupsAsTheProcessor("scanned");
    Index();
    ExpectLookupsAsTheProcessor("indexed");
}

TEST_F(ChildIndexTest, ShortListsAndOtherPredicatesAreNotIndexed) {
    doc.LoadXML(W(u"<r><c id='a'/><c id='b'/></r>"));
    for (int i = 0; i < 4; ++i) doc.SelectNodes(W(u"/r/c[@id='b']"));
    doc.LoadXML(W(ListDocument()));
    for (int i = 0; i < 4; ++i) {
        doc.SelectNodes(W(u"/r/c[@id!='v1']"));
        doc.SelectNodes(W(u"/r/c[@id='v1'][1]"));
        doc.SelectNodes(W(u"/r/c[@id=1]"));
    }
    EXPECT_EQ(rzxml_private::ChildIndexCount(HandleAccess::Node(doc)), 0u);
}

struct Change {
    const char* name;
    std::function<void(CRzXMLDocument2w&)> apply;
    bool keepsIndex;  // an update in place rather than a rebuild
};

TEST_F(ChildIndexTest, EveryChangeLeavesLookupsRight) {
    const std::vector<Change> changes = {
        {"append a matching child", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w c = d.CreateElement(W(u"c"));
             c.SetAttribute(W(u"id"), W(u"new"));
             d.GetDocumentElement().AppendChild(c);
         }, true},
        {"append, then set the id", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w c = d.GetDocumentElement().AddChildNode(W(u"c"));
             c.SetAttribute(W(u"id"), W(u"new"));
         }, true},
        {"append a second v1", [](CRzXMLDocument2w& d) {
             d.GetDocumentElement().AppendSubset(W(u"<c id='v1'/>"));
         }, true},
        {"change an id in the middle", [](CRzXMLDocument2w& d) {
             ChildElement(d, 2).SetAttribute(W(u"id"), W(u"v99"));
         }, true},
        {"remove an id", [](CRzXMLDocument2w& d) {
             ChildElement(d, 1).RemoveAttribute(W(u"id"));
         }, true},
        {"set the value of an id attribute", [](CRzXMLDocument2w& d) {
             d.SelectSingleNode(W(u"/r/c[@id='v18']/@id")).SetValue(W(u"none"));
         }, true},
        {"give an id to a child without one", [](CRzXMLDocument2w& d) {
             ChildElement(d, 4).SetAttribute(W(u"id"), W(u"v0"));
         }, true},
        {"erase the attributes of a child", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w c = ChildElement(d, 1);
             c.attr_erase(c.attr_begin(), c.attr_end());
         }, true},
        {"rename the prefixed look-alike", [](CRzXMLDocument2w& d) {
             d.SelectSingleNode(W(u"/r/p:c")).SetPrefix(W(u"q"));
         }, true},
        {"insert before the first child", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w c = d.CreateElement(W(u"c"));
             c.SetAttribute(W(u"id"), W(u"v1"));
             d.GetDocumentElement().InsertBefore(c, d.GetDocumentElement().GetFirstChild());
         }, false},
        {"insert through an iterator", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w r = d.GetDocumentElement();
             r.insert(r.begin(), W(u"c"))->SetAttribute(W(u"id"), W(u"v1"));
         }, false},
        {"remove a child", [](CRzXMLDocument2w& d) {
             d.GetDocumentElement().RemoveChild(Child(d, 2));
         }, false},
        {"move a child to the end", [](CRzXMLDocument2w& d) {
             d.GetDocumentElement().AppendChild(Child(d, 1));
         }, false},
        {"replace a child", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w c = d.CreateElement(W(u"c"));
             c.SetAttribute(W(u"id"), W(u"v0"));
             d.GetDocumentElement().ReplaceChild(c, Child(d, 1));
         }, false},
        {"erase through an iterator", [](CRzXMLDocument2w& d) {
             CRzXMLElement2w r = d.GetDocumentElement();
             r.erase(r.begin());
         }, false},
        {"load another list", [](CRzXMLDocument2w& d) {
             d.LoadXML(W(u"<r><c id='v1'/><c id='v0'/></r>"));
         }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        SetUp();
        Index();
        try {
            change.apply(doc);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(rzxml_private::ChildIndexCount(HandleAccess::Node(doc)), change.keepsIndex ? 1u : 0u);
        ExpectLookupsAsTheProcessor(change.name);
    }
}

TEST_F(ChildIndexTest, EntityReferencesAmongTheChildrenLeaveLookupsToTheProcessor) {
    std::u16string text = u"<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT c EMPTY><!ATTLIST c id CDATA #IMPLIED>"
                         u"<!ENTITY e \"<c id='v1'/>\">]><r>";
    for (int i = 0; i < kChildren; ++i) text += u"<c id='v" + std::u16string(1, u'0' + i % 10) + u"'/>&e;";
    doc.LoadXML(W(text + u"</r>"));
    // The processor answers for the XPath data model, which has the elements
    // inside the references among r's children; its wrapper of the DOM does
    // not, so the reference is its own tree, built afresh.
    const Reference overNewTree = [](const CRzXMLNode2w& context, const wstring& expression) {
        rzxml_private::DropKeptSelection(HandleAccess::Node(context));
        std::vector<xercesc::DOMNode*> out;
        rzxml_private::SelectWithXalan(HandleAccess::Node(context), expression, out);
        return out;
    };
    for (int i = 0; i < 3; ++i) ExpectLookupsAsTheProcessor("with entity references", overNewTree);
}

// A store filled record by record through creation paths: every record is
// found again by its id once the list is indexed.
TEST(ChildIndexStoreTest, RecordsAreFoundByTheirIds) {
    rzi::CRzXMLData2w store;
    constexpr int kRecords = 300;
    for (int i = 0; i < kRecords; ++i) {
        const std::string id = "o" + std::to_string(i);
        store.CreateNodes(W("/orders/order[id='" + id + "']"));
        store.AddData(W("C" + id), W("/orders/order[@id='" + id + "']/customer"));
        // A record made a second time is the same record.
        store.CreateNodes(W("/orders/order[id='" + id + "']/total"));
    }
    unsigned long count = 0;
    store.GetNumChildren(count, W(u"/orders"));
    EXPECT_EQ(count, static_cast<unsigned long>(kRecords));
    for (int i : {0, 1, 150, kRecords - 1}) {
        const std::string id = "o" + std::to_string(i);
        wstring customer;
        store.GetData(customer, W("/orders/order[@id='" + id + "']/customer"));
        EXPECT_EQ(N(customer), "C" + id);
        EXPECT_EQ(store.PathExists(W("/orders/order[@id='" + id + "']/total")), 1);
    }
    EXPECT_GE(rzxml_private::ChildIndexCount(HandleAccess::Node(store.GetCRzXMLData2wImpl()->GetDocument())), 1u);
}

}  // namespace
}  // namespace domtest
