// The parser's own rules, case by case: what a reader of a fiscal document
// sees for each construct, including the quirks it keeps (attribute values
// not decoded, text between children dropped, quiet stops that keep the
// tree read so far) and the bounds it holds on hostile input.
#include <gtest/gtest.h>

#include <string>

#include "korax/base/CodificacaoTexto.hpp"
#include "tests/korax/documents/XmlDump.hpp"

namespace {

using xml_test::Parsed;

struct Caso {
    const char* nome;
    std::string entrada;
    std::string arvore;
};

TEST(XmlParser, Constructs) {
    const Caso casos[] = {
        {"siblings", "<a><b>1</b><b>2</b></a>", "E a\n  E b\n    T 1\n  E b\n    T 2\n"},
        {"self-closing with attributes", "<a x=\"1\" y=\"2\"/>", "E a\n  @ x=1\n  @ y=2\n"},
        {"self-closing, one attribute", "<ab x=\"1\"/>", "E ab\n  @ x=1\n"},
        {"self-closing, no attribute", "<ab/><cd />", "E ab\nE cd\n"},
        {"empty element", "<a></a>", "E a\n"},
        {"character references", "<t>&#65;&#x41;&#x4a;</t>", "E t\n  T AAJ\n"},
        {"named entities", "<t>&lt;b&gt; &amp;&quot;&apos;</t>", "E t\n  T <b> &\"'\n"},
        {"unknown entity drops up to ';'", "<t>&nbsp;x</t>", "E t\n  T ;x\n"},
        {"CDATA", "<t><![CDATA[<x>]]></t>", "E t\n  K <x>\n"},
        {"CDATA keeps entities", "<t><![CDATA[&amp;]]></t>", "E t\n  K &amp;\n"},
        {"CDATA with text after it", "<t><![CDATA[a]]> b</t>", "E t\n  T <![CDATA[a]]> b\n"},
        {"blanks around text kept", "<t>  a  </t>", "E t\n  T   a  \n"},
        {"text beside a child dropped", "<a>x<b>1</b>y</a>", "E a\n  E b\n    T 1\n"},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
         "P xml\n  @ version=1.0\n  @ encoding=UTF-8\nE r\n"},
        {"instruction without attributes", "<?go?>", "P go\n"},
        {"comment", "<!-- c --><r><!--d--></r>", "C  c \nE r\n  C d\n"},
        {"attribute values are not decoded", "<a x=\"&amp;\"/>", "E a\n  @ x=&amp;\n"},
        {"single quotes are not attribute quotes", "<a x='1'/>", "E a\n"},
        {"name is what precedes '='", "<a x= \"1\"/>", "E a\n  @ x==1\n"},
        {"empty attribute name ends the list", "<a =\"1\" y=\"2\"/>", "E a\n"},
        {"text with '>'", "<t>a>b</t>", "E t\n  T a>b\n"},
        {"line breaks in text", "<t>a\nb</t>", "E t\n  T a\\x0Ab\n"},
    };
    for (const auto& c : casos) EXPECT_EQ(Parsed(c.entrada), c.arvore) << c.nome;
}

// Malformed input ends the tree quietly where it went wrong; an element
// joins the tree before its children are read, so a wrongly closed element
// is kept with what was read inside it.
TEST(XmlParser, QuietStops) {
    const Caso casos[] = {
        {"closed by another end tag", "<a></b>", "E a\n"},
        {"closed by another end tag, after a child", "<a><c>1</c></b><d/>", "E a\n  E c\n    T 1\n"},
        {"never closed", "<a><b>1</b>", "E a\n  E b\n    T 1\n"},
        {"an inner mismatch recovers at the outer end tag", "<r><a><b></a></r>",
         "E r\n  E a\n    E b\n"},
        {"end tag at the top", "<a/></x><b/>", "E a\n"},
        {"empty tag name", "<a/>< b/><c/>", "E a\n"},
        {"empty self-closing name", "<a/></><c/>", "E a\n"},
        {"unterminated comment", "<r/><!-- c", "E r\n"},
        {"unterminated CDATA", "<r/><t><![CDATA[abc</t>", "E r\n"},
        {"no end of tag", "<r/><t", "E r\n"},
        {"'>' inside an attribute value", "<a x=\"1>2\"/>", ""},
        {"unquoted attribute", "<a x=1/>", "E a\n"},
        {"nothing but text", "plain text", ""},
        {"empty", "", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(Parsed(c.entrada), c.arvore) << c.nome;
}

TEST(XmlParser, ConvertsTextsButNotNames) {
    // UTF-8 in, Latin-1 out for texts, attribute values and comments; names
    // keep their bytes; a CDATA section is kept as it was written.
    const std::string xml = "<\xC3\xA7 a=\"\xC3\xA3\"><t>\xC3\xA7\xC3\xA3o</t><k><![CDATA[\xC3\xA9]]></k>"
                            "<!--\xC3\xBC--></\xC3\xA7>";
    EXPECT_EQ(Parsed(xml, Misc::Utf8ParaLatin1),
              "E \xC3\xA7\n  @ a=\xE3\n  E t\n    T \xE7\xE3o\n  E k\n    K \xC3\xA9\n  C \xFC\n");
}

TEST(XmlParser, EntitiesAreDecodedAfterConversion) {
    // &#231; is the Latin-1 byte itself, whatever the converter does.
    EXPECT_EQ(Parsed("<t>&#231;&#xE3;</t>", Misc::Utf8ParaLatin1), "E t\n  T \xE7\xE3\n");
}

TEST(XmlParser, HostileReferencesAndAmpersands) {
    const Caso casos[] = {
        // Long digit runs wrap; only the low 8 bits are kept.
        {"decimal run", "<t>&#99999999999999999999;</t>", "E t\n  T \xFF\n"},
        {"hexadecimal run", "<t>&#x141;&#xFFFFFFFFFFFFFF42;</t>", "E t\n  T AB\n"},
        {"reference at the very end", "<t>&#65</t>", "E t\n  T A\n"},
        {"'&' without ';'", "<t>a &amp b &</t>", "E t\n  T a &amp b &\n"},
        {"'&#' without digits", "<t>&#;x</t>", "E t\n  T ;x\n"},
        {"'&#x' without digits", "<t>&#xg;y</t>", "E t\n  T ;y\n"},
    };
    for (const auto& c : casos) EXPECT_EQ(Parsed(c.entrada), c.arvore) << c.nome;
}

TEST(XmlParser, DeepNestingStopsAtTheDepthLimit) {
    const int niveis = 100000;
    std::string xml;
    for (int i = 0; i < niveis; ++i) xml += "<a>";
    for (int i = 0; i < niveis; ++i) xml += "</a>";
    XML::Document doc;
    doc.LoadText(xml, XML::NoConversion);
    int profundidade = 0;
    for (const XML::_Node* n = doc.FirstChild(); !n->IsNull(); n = n->FirstChild()) ++profundidade;
    EXPECT_GT(profundidade, 100);
    EXPECT_LE(profundidade, XML::_Node::MaxParseDepth + 1);
}

TEST(XmlParser, ParseStopsAtTheGivenEnd) {
    const std::string texto = "<a>1</a><b>2</b>";
    XML::Document doc;
    const char* cursor = texto.data();
    XML::_Node::Parse(doc, cursor, texto.data() + 8, XML::NoConversion);
    EXPECT_EQ(xml_test::Dump(doc), "E a\n  T 1\n");
    EXPECT_EQ(cursor, texto.data() + 8);
}

}  // namespace
