// The parser's own rules, case by case: what a reader of a fiscal document
// sees for each construct, the XML syntax that real emitters write (quotes,
// blanks, DOCTYPE, several CDATA sections), the quirks it keeps (text between
// children dropped), the stops that keep the tree read so far and make the
// parse answer false, and the bounds it holds on hostile input.
#include <gtest/gtest.h>

#include <string>

#include "korax/base/CodificacaoTexto.hpp"
#include "tests/korax/documents/XmlDump.hpp"

namespace XmlParser_test {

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
        {"CDATA with text after it", "<t><![CDATA[a]]> b</t>", "E t\n  K a b\n"},
        {"two CDATA sections and text", "<t>x<![CDATA[<a>]]>&amp;<![CDATA[&amp;]]></t>", "E t\n  K x<a>&&amp;\n"},
        {"CDATA after a child, then a sibling", "<r><a><b/><![CDATA[x]]></a><c>1</c></r>",
         "E r\n  E a\n    E b\n  E c\n    T 1\n"},
        {"a comment inside a text", "<t>a<!--c-->b</t>", "E t\n  T ab\n  C c\n"},
        {"text that reads like CDATA is text", "<t>&lt;![CDATA[x]]&gt;</t>", "E t\n  T <![CDATA[x]]>\n"},
        {"blanks around text kept", "<t>  a  </t>", "E t\n  T   a  \n"},
        {"text beside a child dropped", "<a>x<b>1</b>y</a>", "E a\n  E b\n    T 1\n"},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
         "P xml\n  @ version=1.0\n  @ encoding=UTF-8\nE r\n"},
        {"instruction without attributes", "<?go?>", "P go\n"},
        {"comment", "<!-- c --><r><!--d--></r>", "C  c \nE r\n  C d\n"},
        {"attribute values are decoded", "<a x=\"&amp;&quot;&#x41;\"/>", "E a\n  @ x=&\"A\n"},
        {"single quotes", "<a x='1' y='say \"hi\"'/>", "E a\n  @ x=1\n  @ y=say \"hi\"\n"},
        {"blanks around '='", "<a x = \"1\" y\t=\n'2'/>", "E a\n  @ x=1\n  @ y=2\n"},
        {"blanks after the name", "<infCFe\n  Id=\"k\"\r\n\tversao=\"1\"\n>t</infCFe\n>",
         "E infCFe\n  @ Id=k\n  @ versao=1\n  T t\n"},
        {"a blank before the end of an end tag", "<a><b>1</b ></a >", "E a\n  E b\n    T 1\n"},
        {"'>' inside an attribute value", "<a x=\"1>2\"/>", "E a\n  @ x=1>2\n"},
        {"literal blanks in a value are spaces", "<a x=\"1\t2\r\n3&#10;4\"/>", "E a\n  @ x=1 2 3\\x0A4\n"},
        {"text with '>'", "<t>a>b</t>", "E t\n  T a>b\n"},
        {"line breaks in text", "<t>a\nb</t>", "E t\n  T a\\x0Ab\n"},
        {"nothing but text", "plain text", ""},
        {"empty", "", ""},
        {"CR LF and a lone CR are line feeds", "<t>a\r\nb\rc&#13;</t>", "E t\n  T a\\x0Ab\\x0Ac\\x0D\n"},
        {"prefixed names are kept", "<nfe:a xmlns:nfe=\"u\"><nfe:b/></nfe:a>", "E nfe:a\n  @ xmlns:nfe=u\n  E nfe:b\n"},
        {"a DOCTYPE is skipped, its entities are not defined",
         "<!DOCTYPE r SYSTEM \"http://x.invalid/r.dtd\" [<!ENTITY e \"boom\"><!-- ] > --><!ATTLIST r a CDATA '>'>]>"
         "<r>&e;x</r>",
         "E r\n  T ;x\n"},
        {"an instruction with free data", "<?php echo 1 > 0; ?><r/>", "P php\nE r\n"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Parsed(c.entrada), c.arvore) << c.nome;
        EXPECT_TRUE(XML::Document().LoadText(c.entrada, XML::NoConversion)) << c.nome;
    }
}

// Malformed input ends the tree where it went wrong and the parse answers
// false; an element joins the tree before its children are read, so a
// wrongly closed element is kept with what was read inside it.
TEST(XmlParser, QuietStops) {
    const Caso casos[] = {
        {"closed by another end tag", "<a></b>", "E a\n"},
        {"closed by another end tag, after a child", "<a><c>1</c></b><d/>", "E a\n  E c\n    T 1\n"},
        {"never closed", "<a><b>1</b>", "E a\n  E b\n    T 1\n"},
        {"cut inside a text", "<a><b>1", "E a\n  E b\n"},
        {"an inner mismatch recovers at the outer end tag", "<r><a><b></a></r>",
         "E r\n  E a\n    E b\n"},
        {"end tag at the top", "<a/></x><b/>", "E a\n"},
        {"empty tag name", "<a/>< b/><c/>", "E a\n"},
        {"empty self-closing name", "<a/></><c/>", "E a\n"},
        {"unterminated comment", "<r/><!-- c", "E r\n"},
        {"unterminated CDATA", "<r/><t><![CDATA[abc</t>", "E r\nE t\n"},
        {"no end of tag", "<r/><t", "E r\n"},
        {"unquoted attribute", "<a x=1/>", ""},
        {"attribute without a name", "<r/><a =\"1\" y=\"2\"/>", "E r\n"},
        {"attribute without a value", "<r/><a x/>", "E r\n"},
        {"unterminated attribute value", "<r/><a x=\"1/>", "E r\n"},
        {"a DOCTYPE inside an element", "<r><!DOCTYPE r></r>", "E r\n"},
        {"unterminated DOCTYPE", "<!DOCTYPE r [<!ENTITY e \"x\">", ""},
        {"CDATA at the top", "<![CDATA[x]]><r/>", ""},
        {"another declaration", "<!ELEMENT r ANY><r/>", ""},
        {"unterminated instruction", "<r/><?pi a", "E r\n"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Parsed(c.entrada), c.arvore) << c.nome;
        EXPECT_FALSE(XML::Document().LoadText(c.entrada, XML::NoConversion)) << c.nome;
    }
}

TEST(XmlParser, ConvertsTextsButNotNames) {
    // UTF-8 in, Latin-1 out for texts, CDATA sections, attribute values and
    // comments; names keep their bytes.
    const std::string xml = "<\xC3\xA7 a=\"\xC3\xA3\"><t>\xC3\xA7\xC3\xA3o</t><k><![CDATA[\xC3\xA9]]></k>"
                            "<!--\xC3\xBC--></\xC3\xA7>";
    EXPECT_EQ(Parsed(xml, Misc::Utf8ParaLatin1),
              "E \xC3\xA7\n  @ a=\xE3\n  E t\n    T \xE7\xE3o\n  E k\n    K \xE9\n  C \xFC\n");
}

TEST(XmlParser, EntitiesAreDecodedAfterConversion) {
    // &#231; is the Latin-1 byte itself, whatever the converter does.
    EXPECT_EQ(Parsed("<t>&#231;&#xE3;</t>", Misc::Utf8ParaLatin1), "E t\n  T \xE7\xE3\n");
    // A combining mark, as a reference or in UTF-8, composes with the
    // letter before it where the page holds the two as one.
    EXPECT_EQ(Parsed("<t>e&#769;c&#x327;1&#769;</t>", Misc::Utf8ParaLatin1), "E t\n  T \xE9\xE7" "1?\n");
    EXPECT_EQ(Parsed("<t>e\xCC\x81</t>", Misc::Utf8ParaLatin1), "E t\n  T \xE9\n");
}

TEST(XmlParser, HostileReferencesAndAmpersands) {
    const Caso casos[] = {
        // A reference names a Unicode character: one the page holds at 0x80
        // to 0x9F is that byte, a C1 control a blank, any other beyond
        // Latin-1 one '?', however long the digit run: it never wraps round
        // to a byte.
        {"beyond Latin-1", "<t>&#8364;&#x2013;&#255;&#x100;</t>", "E t\n  T \x80\x96\xFF?\n"},
        {"C1 controls", "<t>a&#128;b&#x9F;c&#147;</t>", "E t\n  T a b c \n"},
        {"decimal run", "<t>&#99999999999999999999;</t>", "E t\n  T ?\n"},
        {"hexadecimal run", "<t>&#x141;&#xFFFFFFFFFFFFFF42;</t>", "E t\n  T ??\n"},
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
    EXPECT_FALSE(doc.LoadText(xml, XML::NoConversion));
    int profundidade = 0;
    for (const XML::_Node* n = doc.FirstChild(); !n->IsNull(); n = n->FirstChild()) ++profundidade;
    EXPECT_GT(profundidade, 100);
    EXPECT_LE(profundidade, XML::_Node::MaxParseDepth + 1);
}

TEST(XmlParser, ParseStopsAtTheGivenEnd) {
    const std::string texto = "<a>1</a><b>2</b>";
    XML::Document doc;
    const char* cursor = texto.data();
    EXPECT_TRUE(XML::_Node::Parse(doc, cursor, texto.data() + 8, XML::NoConversion));
    EXPECT_EQ(xml_test::Dump(doc), "E a\n  T 1\n");
    EXPECT_EQ(cursor, texto.data() + 8);
}

}  // namespace XmlParser_test
