// The document model: lookups, appending by kind, moving local trees onto
// the heap, the null node, destruction of deep trees, and the writer's text
// forms.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/amounts/Acumulador.hpp"
#include "tests/korax/documents/XmlDump.hpp"

namespace XmlModel_test {

using namespace XML;

std::unique_ptr<Document> Load(std::string_view text) {
    auto doc = std::make_unique<Document>();
    (void)doc->LoadText(text, NoConversion);  // result dropped: the tests check what was read
    return doc;
}

TEST(XmlLookup, ChildFindSiblingAndAttributes) {
    Document doc;
    ASSERT_TRUE(doc.LoadText("<r><a><b>1</b><b>2</b><c k=\"v\" k=\"w\">3</c></a><a><d>4</d></a></r>", NoConversion));
    _Node* b = doc.Child("r/a/b");
    EXPECT_EQ(b->Value(), "1");
    EXPECT_EQ(b->Sibling(1)->Value(), "2");
    EXPECT_TRUE(b->Sibling(2)->IsNull());  // the next one is a c
    EXPECT_EQ(b->Sibling(1)->Sibling(-1), b);
    EXPECT_EQ(b->Sibling(0), b);
    EXPECT_TRUE(b->Sibling(-1)->IsNull());
    // Only the first match of each segment is searched.
    EXPECT_TRUE(doc.Child("r/a/d")->IsNull());
    EXPECT_EQ(doc.Child("r/a")->Sibling(1)->Child("d")->Value(), "4");
    EXPECT_EQ(doc.Child("r/a/c")->GetAttribute("k")->Value(), "v");
    EXPECT_TRUE(doc.Child("r/a/c")->GetAttribute("z")->IsNull());
    EXPECT_EQ(b->Root(), &doc);

    EXPECT_EQ(Find(doc, {"x/y", "r/a/c", "r"})->Value(), "3");
    EXPECT_TRUE(Find(doc, {"x", "y"})->IsNull());
    EXPECT_TRUE(Find(doc, {})->IsNull());
}

TEST(XmlLookup, NullNodeAnswersEveryLookupWithItself) {
    _Node* n = NullNode.Child("a/b");
    EXPECT_EQ(n, &NullNode);
    EXPECT_EQ(n->Child("x")->GetAttribute("y")->Sibling(3)->Value(), "");
    EXPECT_EQ(n->Name(), "");
    EXPECT_EQ(n->Type(), 0);
    EXPECT_EQ(n->Parent(), &NullNode);
    EXPECT_EQ(n->Next(), &NullNode);
    EXPECT_EQ(n->FirstChild(), &NullNode);
    EXPECT_EQ(n->Root(), &NullNode);
    EXPECT_EQ(n->Write(WriteIndented, NoConversion), "");
}

TEST(XmlNullNode, CannotBeModified) {
    NullNode.Append(std::make_unique<Element>("a", "1"));
    NullNode.Append(std::make_unique<Attribute>("x", "1"));
    EXPECT_FALSE(NullNode.Clone());
    const char* text = "<a/>";
    (void)_Node::Parse(NullNode, text, text + 4, NoConversion);  // result dropped: only the null node is checked
    AppendClone(NullNode, Element("b", ""));
    EXPECT_EQ(NullNode.FirstChild(), &NullNode);
    EXPECT_EQ(NullNode.FirstAttribute(), &NullNode);
    EXPECT_EQ(NullNode.Next(), &NullNode);
    // Lookups still find nothing in a fresh tree afterwards.
    auto doc = Load("<a/>");
    EXPECT_TRUE(doc->Child("a")->FirstChild()->IsNull());
    EXPECT_TRUE(doc->Child("a")->Next()->IsNull());
}

TEST(XmlAppend, ByKind) {
    Element e("e", "");
    e.Append(std::make_unique<Attribute>("x", 1));
    e.Append(std::make_unique<Element>("c", "t"));
    e.Append(std::make_unique<Comment>("n"));
    e.Append(nullptr);
    auto doc = std::make_unique<Document>();
    doc->Append(std::make_unique<Element>("first", ""));
    doc->Append(std::make_unique<Element>("dropped", ""));
    e.Append(std::move(doc));  // a document stands for its first child
    EXPECT_EQ(xml_test::Dump(*Load(e.Write(0, NoConversion))),
              "E e\n  @ x=1\n  E c\n    T t\n  C  n \n  E first\n");

    ProcessingInstruction pi("xml");
    pi.Append(std::make_unique<Element>("ignored", ""));
    pi.Append(std::make_unique<Attribute>("version", "1.0"));
    EXPECT_TRUE(pi.FirstChild()->IsNull());
    EXPECT_EQ(pi.ToString(NoConversion), "<?xml version=\"1.0\"?>");

    Attribute a("a", "1");
    a.Append(std::make_unique<Attribute>("b", "2"));
    a.Append(std::make_unique<Element>("no", ""));
    a.Append(std::make_unique<Attribute>("c", "3"));
    EXPECT_EQ(a.ToString(NoConversion), "a=\"1\" b=\"2\" c=\"3\"");
}

TEST(XmlAppend, BuildersAndTheCdataRule) {
    using Palvo::DocumentoFiscal::A2;
    using Palvo::DocumentoFiscal::A4;
    EXPECT_EQ(Element("v", A2::Bruto(150)).text, "1.50");
    EXPECT_EQ(Element("q", A4::Bruto(15000)).text, "1.5000");
    EXPECT_EQ(Element("n", -42).text, "-42");
    EXPECT_EQ(Attribute("n", 7).value, "7");

    struct Caso {
        const char* texto;
        const char* guardado;
        bool cdata;
    } casos[] = {
        {"<![CDATA[<x>]]>", "<x>", true},
        {"  <![CDATA[abc]]>\n", "abc", true},
        {"<![CDATA[]]>", "", true},              // exactly 12 bytes
        {"<![CDATA[]]", "<![CDATA[]]", false},  // too short
        {" plain ", " plain ", false},          // kept, not trimmed
    };
    for (const auto& c : casos) {
        Element e("t", c.texto);
        EXPECT_EQ(e.text, c.guardado) << c.texto;
        EXPECT_EQ(e.cdata, c.cdata) << c.texto;
    }
    Element withAttributes("e", "x", std::make_unique<Attribute>("a", "1"));
    EXPECT_EQ(withAttributes.ToString(NoConversion), "<e a=\"1\">x</e>");
}

TEST(XmlClone, MovesALocalTreeOntoTheHeap) {
    Document doc;
    Element infCFe("infCFe", "", std::make_unique<Attribute>("versaoDadosEnt", 6));
    Element ide("ide", "");
    AppendClone(ide, Element("cUF", 35));
    AppendClone(infCFe, ide);
    AppendClone(infCFe, Element("emit", ""));
    AppendClone(doc, ProcessingInstruction("xml", std::make_unique<Attribute>("version", "1.0")));
    AppendClone(doc, infCFe);
    // The sources are left bare.
    EXPECT_TRUE(infCFe.FirstChild()->IsNull());
    EXPECT_TRUE(infCFe.FirstAttribute()->IsNull());
    EXPECT_TRUE(ide.FirstChild()->IsNull());
    EXPECT_EQ(doc.Write(0, NoConversion),
              "<?xml version=\"1.0\"?><infCFe versaoDadosEnt=\"6\"><ide><cUF>35</cUF></ide>"
              "<emit/></infCFe>");
    EXPECT_EQ(doc.Child("infCFe/ide")->Parent(), doc.Child("infCFe"));
}

TEST(XmlClone, ANodeInATreeLeavesItForTheCaller) {
    auto source = Load("<r><a>1</a><b>2</b><c>3</c></r>");
    Document target;
    _Node* b = source->Child("r/b");
    AppendClone(target, *b);
    EXPECT_EQ(target.FirstChild(), b);  // handed over itself, not copied
    EXPECT_EQ(xml_test::Dump(*source), "E r\n  E a\n    T 1\n  E c\n    T 3\n");
    EXPECT_EQ(xml_test::Dump(target), "E b\n  T 2\n");
    EXPECT_EQ(source->Child("r/a")->Next(), source->Child("r/c"));
    EXPECT_EQ(source->Child("r/c")->Previous(), source->Child("r/a"));
}

TEST(XmlDestroy, DeepTreesNeedNoRecursion) {
    // Deep enough to overflow the stack if destruction or writing recursed.
    const int niveis = 200000;
    auto doc = std::make_unique<Document>();
    _Node* ponta = doc.get();
    for (int i = 0; i < niveis; ++i) {
        ponta->Append(std::make_unique<Element>("a", ""));
        ponta = ponta->LastChild();
    }
    ponta->Append(std::make_unique<Element>("b", "x"));
    const std::string texto = doc->Write(0, NoConversion);
    EXPECT_EQ(texto.size(), static_cast<std::size_t>(niveis) * 7 + 8);
    doc.reset();
}

TEST(XmlDestroy, ANodeLeavesItsSiblingsLinked) {
    auto doc = Load("<r><a/><b/><c/></r>");
    _Node* r = doc->Child("r");
    // Destroying the first child passes its place to the next one.
    r->Append(nullptr);
    {
        Document other;
        AppendClone(other, *r->Child("a"));
    }
    EXPECT_EQ(r->FirstChild()->Name(), "b");
    EXPECT_EQ(r->FirstChild()->Previous(), &NullNode);
    EXPECT_EQ(r->LastChild()->Name(), "c");
}

TEST(XmlLoad, FileAndMissingFile) {
    auto doc = Load("<keep/>");
    EXPECT_FALSE(doc->LoadFile(std::string(KX_FIXTURES_DIR) + "/documents/missing.xml", NoConversion));
    EXPECT_FALSE(doc->LoadFile(KX_FIXTURES_DIR, NoConversion));  // a folder
    EXPECT_FALSE(doc->LoadFile("/dev/zero", NoConversion));      // a device, never read without end
    // A FIFO without a writer, which an open would wait on for good.
    char folder[] = "/tmp/kx-xmlload-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/doc.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(doc->LoadFile(fifo, NoConversion));
    ::unlink(fifo.c_str());
    ::rmdir(folder);
    EXPECT_EQ(xml_test::Dump(*doc), "E keep\n");
    ASSERT_TRUE(doc->LoadFile(std::string(KX_FIXTURES_DIR) + "/documents/cfe_venda.xml",
                              Misc::Utf8ParaLatin1));
    EXPECT_TRUE(doc->Child("keep")->IsNull());
    EXPECT_EQ(doc->Child("CFe/infCFe/emit/xFant")->Value(), "Padaria S\xE3o Jo\xE3o");
}

// A CDATA section's text is the model's like any other: read through the
// reading converter and written through the writing one, once each, so a
// UTF-8 name comes back as the same UTF-8 bytes (it was written as read,
// and a Latin-1 model wrote Latin-1 bytes under a UTF-8 declaration).
TEST(XmlWrite, CdataTextGoesThroughTheConverterBothWays) {
    Document doc;
    ASSERT_TRUE(doc.LoadText("<a><![CDATA[Gon\xC3\xA7" "alves & Filhos]]></a>", Misc::Utf8ParaLatin1));
    EXPECT_EQ(doc.Child("a")->Value(), "Gon\xE7" "alves & Filhos");
    EXPECT_EQ(doc.Write(0, Misc::Latin1ParaUtf8), "<a><![CDATA[Gon\xC3\xA7" "alves & Filhos]]></a>");
}

// What is written reads back whole as the same tree: an empty CDATA section
// once came out after a tag that had closed itself ("<v/><![CDATA[]]>").
TEST(XmlWrite, WhatIsWrittenReadsBackWhole) {
    const char* casos[] = {
        "<v><![CDATA[]]></v>",
        "<v a=\"1\"><![CDATA[]]></v>",
        "<r><v><![CDATA[]]></v><w><![CDATA[x]]></w></r>",
        "<v><![CDATA[a]]]]><![CDATA[>b]]></v>",
    };
    for (const char* texto : casos) {
        Document doc;
        ASSERT_TRUE(doc.LoadText(texto, NoConversion)) << texto;
        for (const int flags : {0, WriteIndented}) {
            const std::string escrito = doc.Write(flags, NoConversion);
            Document lido;
            EXPECT_TRUE(lido.LoadText(escrito, NoConversion)) << texto << " -> " << escrito;
            EXPECT_EQ(lido.Write(0, NoConversion), doc.Write(0, NoConversion)) << texto;
        }
    }
}

}  // namespace XmlModel_test
