// The XML model against independent readers: on well-formed data documents
// our tree matches python3's xml.dom.minidom (tests/fixtures/documents/
// dump_minidom.py) and xmllint accepts the file; what the writer produces
// from it is accepted by `xmllint --noout` and parses back to the same tree
// (but for the blanks the writer puts around comment texts). Names are read
// without conversion but written through it, so these documents keep their
// names ASCII, as fiscal documents do.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korax/base/CodificacaoTexto.hpp"
#include "tests/korax/documents/Comando.hpp"
#include "tests/korax/documents/XmlDump.hpp"

namespace XmlReference_test {

const std::string kFixtures = std::string(KX_FIXTURES_DIR) + "/documents/";
const char* const kDocuments[] = {"cfe_venda.xml", "nfce_proc.xml", "misc.xml"};

using xml_test::Executar;
using xml_test::Saida;
using TempFile = xml_test::ArquivoTemporario;

xml_test::DumpOptions AsMinidom() { return {.processingInstructions = false, .cdataMark = false}; }

TEST(XmlReference, SameTreeAsMinidom) {
    std::string comando = "/usr/bin/python3 '" + kFixtures + "dump_minidom.py'";
    std::string nosso;
    for (const char* nome : kDocuments) {
        const std::string path = kFixtures + nome;
        ASSERT_EQ(Executar("xmllint --noout '" + path + "'").status, 0) << nome;
        comando += " '" + path + "'";
        XML::Document doc;
        ASSERT_TRUE(doc.LoadFile(path, Misc::Utf8ParaLatin1));
        nosso += "== " + path + "\n" + xml_test::Dump(doc, AsMinidom());
    }
    const Saida minidom = Executar(comando);
    ASSERT_EQ(minidom.status, 0) << minidom.texto;
    EXPECT_EQ(nosso, minidom.texto);
}

TEST(XmlReference, WrittenDocumentsAreWellFormedAndReadBack) {
    for (const char* nome : kDocuments) {
        XML::Document doc;
        ASSERT_TRUE(doc.LoadFile(kFixtures + nome, Misc::Utf8ParaLatin1));
        for (const int flags : {0, XML::WriteIndented}) {
            const std::string escrito = doc.Write(flags, Misc::Latin1ParaUtf8);
            const TempFile file(escrito);
            const Saida lint = Executar("xmllint --noout '" + file.caminho() + "'");
            EXPECT_EQ(lint.status, 0) << nome << " flags " << flags << ":\n" << lint.texto;
            XML::Document lido;
            EXPECT_TRUE(lido.LoadText(escrito, Misc::Utf8ParaLatin1)) << nome << " flags " << flags;
            const xml_test::DumpOptions semBrancos{.trimComments = true};
            EXPECT_EQ(xml_test::Dump(lido, semBrancos), xml_test::Dump(doc, semBrancos))
                << nome << " flags " << flags;
        }
    }
}

// xmllint's canonical form of a fiscal document and of what our writer
// makes of it are the same bytes: same elements, attributes and texts (the
// writer's blanks around comments aside, which these documents do not have).
TEST(XmlReference, CanonicalFormMatchesXmllint) {
    for (const char* nome : {"cfe_venda.xml", "nfce_proc.xml"}) {
        XML::Document doc;
        ASSERT_TRUE(doc.LoadFile(kFixtures + nome, Misc::Utf8ParaLatin1));
        const TempFile escrito(doc.Write(0, Misc::Latin1ParaUtf8));
        const Saida original = Executar("xmllint --noblanks --c14n '" + kFixtures + nome + "'");
        const Saida nosso = Executar("xmllint --noblanks --c14n '" + escrito.caminho() + "'");
        ASSERT_EQ(original.status, 0) << original.texto;
        EXPECT_EQ(nosso.status, 0) << nosso.texto;
        EXPECT_EQ(nosso.texto, original.texto) << nome;
    }
}

// Texts that need escaping, written by the writer, come back unchanged
// through xmllint's reading as well as ours.
TEST(XmlReference, HostileTextsStayText) {
    XML::Document doc;
    XML::Element root("r", "");
    XML::AppendClone(root, XML::Element("t", "a < b && c > d \"q\""));
    XML::AppendClone(root, XML::Element("k", "<![CDATA[x]]></k><injected/>]]>"));
    XML::AppendClone(root, XML::Element("e", "", std::make_unique<XML::Attribute>("v", "a\"b<c>d&")));
    XML::AppendClone(doc, root);
    const std::string escrito = doc.Write(0, XML::NoConversion);
    EXPECT_EQ(escrito,
              "<r><t>a &lt; b &amp;&amp; c &gt; d \"q\"</t>"
              "<k>x]]&gt;&lt;/k&gt;&lt;injected/&gt;</k>"
              "<e v=\"a&quot;b&lt;c>d&amp;\" /></r>");
    const TempFile file(escrito);
    const Saida texto = Executar("xmllint --xpath 'string(/r/k)' '" + file.caminho() + "'");
    EXPECT_EQ(texto.texto, "x]]></k><injected/>\n");
    EXPECT_EQ(Executar("xmllint --xpath 'count(//injected)' '" + file.caminho() + "'").texto, "0\n");
    XML::Document lido;
    ASSERT_TRUE(lido.LoadText(escrito, XML::NoConversion));
    EXPECT_EQ(lido.Child("r/k")->Value(), "x]]></k><injected/>");
    EXPECT_EQ(lido.Child("r/t")->Value(), "a < b && c > d \"q\"");
    // An attribute value reads back as it was, so a round trip never grows it.
    EXPECT_EQ(lido.Child("r/e")->GetAttribute("v")->Value(), "a\"b<c>d&");
    EXPECT_EQ(lido.Write(0, XML::NoConversion), escrito);
}

}  // namespace XmlReference_test
