// The writer's text forms: short empty elements, CDATA, attribute and text
// escaping, comments, declarations and indentation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korax/base/CodificacaoTexto.hpp"
#include "tests/korax/documents/XmlDump.hpp"

namespace XmlWriter_test {

using namespace XML;

// Each case writes a single node with ToString. An empty element with attributes gets a blank
// before "/>", and one without gets the short "<a/>". In text, a double quote stays as it is. In
// an attribute value, '<' and the quote are escaped but '>' is not.
TEST(XmlWriter, TextForms) {
    struct Caso {
        const char* nome;
        std::string texto;
        std::string esperado;
    } casos[] = {
        {"empty element", Element("a", "").ToString(NoConversion), "<a/>"},
        {"empty element with attributes",
         Element("a", "", std::make_unique<Attribute>("x", "1")).ToString(NoConversion),
         "<a x=\"1\" />"},
        {"text", Element("a", "1 > 0 & 0 < 1 \"ok\"").ToString(NoConversion),
         "<a>1 &gt; 0 &amp; 0 &lt; 1 \"ok\"</a>"},
        {"CDATA", Element("t", "<![CDATA[<x>]]>").ToString(NoConversion), "<t><![CDATA[<x>]]></t>"},
        {"attribute", Attribute("v", "a\"b<c>d").ToString(NoConversion), "v=\"a&quot;b&lt;c>d\""},
        {"comment", Comment("a < b").ToString(NoConversion), "<!-- a &lt; b -->"},
        {"declaration",
         ProcessingInstruction("xml", [] {
             // Appending an attribute to an attribute chains it as the next sibling, so the
             // instruction writes version, then encoding.
             auto a = std::make_unique<Attribute>("version", "1.0");
             a->Append(std::make_unique<Attribute>("encoding", "utf-8"));
             return a;
         }()).ToString(NoConversion),
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
        {"converted texts and names",
         Element("\xE7", "\xE3", std::make_unique<Attribute>("\xE9", "\xFC")).ToString(Misc::Latin1ParaUtf8),
         "<\xC3\xA7 \xC3\xA9=\"\xC3\xBC\">\xC3\xA3</\xC3\xA7>"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.texto, c.esperado) << c.nome;
}

// Write emits the children in place of the element's own text. ToString writes just this node with
// its stored text, so "dropped" appears only in the second form.
TEST(XmlWriter, ElementsWithChildrenDropTheirOwnText) {
    Element a("a", "dropped");
    AppendClone(a, Element("b", "1"));
    EXPECT_EQ(a.Write(0, NoConversion), "<a><b>1</b></a>");
    EXPECT_EQ(a.ToString(NoConversion), "<a>dropped</a>");
}

// WriteIndented puts each node on its own line, indented two spaces per level. An element holding
// only text stays on one line, and a comment gets a blank on each side in both forms.
TEST(XmlWriter, Indentation) {
    Document doc;
    ASSERT_TRUE(doc.LoadText("<?xml version=\"1.0\"?><r><a><b>1</b><c/></a><!--n--></r>", NoConversion));
    EXPECT_EQ(doc.Write(WriteIndented, NoConversion),
              "<?xml version=\"1.0\"?>\n"
              "<r>\n"
              "  <a>\n"
              "    <b>1</b>\n"
              "    <c/>\n"
              "  </a>\n"
              "  <!-- n -->\n"
              "</r>\n");
    EXPECT_EQ(doc.Write(0, NoConversion),
              "<?xml version=\"1.0\"?><r><a><b>1</b><c/></a><!-- n --></r>");
}

// Write on a node inside a tree goes on through the siblings after it but never up to the parent,
// so starting at b it gives b then c.
TEST(XmlWriter, WritesANodeAndTheSiblingsAfterIt) {
    Document doc;
    ASSERT_TRUE(doc.LoadText("<r><a/><b>2</b><c/></r>", NoConversion));
    EXPECT_EQ(doc.Child("r/b")->Write(0, NoConversion), "<b>2</b><c/>");
}

}  // namespace XmlWriter_test
