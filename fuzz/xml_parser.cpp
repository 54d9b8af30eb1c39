// The XML parser: the input is a document, parsed as the fiscal readers
// parse it (UTF-8 read as Latin-1) and without conversion. Every tree must
// have consistent links; it is then navigated, written in both forms,
// parsed again from what was written (whole, when the input was read
// whole), moved onto another document and destroyed. The entity decoder
// gets the raw input too: it never grows a text.
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/xml/Xml.hpp"
#include "tests/korax/documents/XmlLinks.hpp"

namespace {

bool LinksAgree(const XML::_Node& root) { return *xml_test::BrokenLink(root) == '\0'; }

// The lookups the readers make, from the first element down.
void Navigate(const XML::Document& document) {
    const XML::_Node* first = document.FirstChild();
    for (const XML::_Node* n = first; !n->IsNull(); n = n->Next()) {
        (void)n->Name();  // result dropped: the fuzzer checks only that it runs safely
        (void)n->Value();  // result dropped: the fuzzer checks only that it runs safely
        (void)n->GetAttribute("Id");  // result dropped: the fuzzer checks only that it runs safely
        (void)n->Sibling(1);  // result dropped: the fuzzer checks only that it runs safely
        (void)n->Sibling(-1);  // result dropped: the fuzzer checks only that it runs safely
    }
    const XML::_Node* last = document.Child(first->Name() + "/" + first->FirstChild()->Name());
    // result dropped: the fuzzer checks only that it runs safely
    (void)XML::Find(document, {"CFe/infCFe/det", "nfeProc/NFe/infNFe", last->Name()});
    (void)last->Root();  // result dropped: the fuzzer checks only that it runs safely
}

void Exercise(std::string_view text, XML::TextConverter converter) {
    XML::Document document;
    const bool whole = document.LoadText(text, converter);
    fuzz::Require(LinksAgree(document), "a parsed tree has consistent links");
    Navigate(document);

    const std::string flat = document.Write(0, XML::NoConversion);
    const std::string indented = document.Write(XML::WriteIndented, XML::NoConversion);
    XML::Document again;
    const bool flatWhole = again.LoadText(flat, XML::NoConversion);
    fuzz::Require(LinksAgree(again), "a tree parsed from written text has consistent links");
    const bool indentedWhole = again.LoadText(indented, XML::NoConversion);
    fuzz::Require(LinksAgree(again), "a tree parsed from indented text has consistent links");
    fuzz::Require(!whole || (flatWhole && indentedWhole), "a tree read whole is written as a text that reads whole");

    // The first top-level node moves over, leaving both trees whole.
    if (!document.FirstChild()->IsNull()) {
        XML::AppendClone(again, *document.FirstChild());
        fuzz::Require(LinksAgree(again) && LinksAgree(document), "moving a node keeps both trees whole");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Exercise(text, Misc::Utf8ParaLatin1);
    Exercise(text, XML::NoConversion);
    fuzz::Require(XML::DecodeEntities(text).size() <= text.size(), "decoding entities never grows a text");
    (void)XML::EncodeEntities(text, true);  // result dropped: the fuzzer checks only that it runs safely
    return 0;
}
