// Row 1: our XML parser against pugixml on a 1,000-item CF-e SAT sale:
// parse the text, then visit every element and read its name and text.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "bench/CfeDocument.hpp"
#include "bench/Measures.hpp"
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/xml/Xml.hpp"

namespace {

const std::string& Document1000()
{
    static const std::string xml = kx_bench::CfeSale(1000);
    return xml;
}

// Every element in document order, without recursion; returns the sum of
// name and text lengths so that nothing is optimised away.
std::size_t WalkOurs(const XML::_Node& root)
{
    std::size_t sum = 0;
    const XML::_Node* node = root.FirstChild();
    while (!node->IsNull()) {
        if (node->Type() == XML::_Node::ElementKind)
            sum += node->Name().size() + node->Value().size();
        if (!node->FirstChild()->IsNull()) {
            node = node->FirstChild();
            continue;
        }
        while (node->Next()->IsNull() && node->Parent() != &root && !node->Parent()->IsNull())
            node = node->Parent();
        node = node->Next();
    }
    return sum;
}

std::size_t WalkPugi(const pugi::xml_node& root)
{
    std::size_t sum = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            sum += std::char_traits<char>::length(node.name());
            sum += std::char_traits<char>::length(node.child_value());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (!node.next_sibling() && node.parent() != root)
            node = node.parent();
        node = node.next_sibling();
    }
    return sum;
}

// The fiscal reader's own way: UTF-8 texts converted to Latin-1.
void XmlOurs(benchmark::State& state)
{
    const std::string& xml = Document1000();
    const long faults = kx_bench::MinorFaults();
    for (auto _ : state) {
        XML::Document document;
        if (!document.LoadText(xml, Misc::Utf8ParaLatin1)) {
            state.SkipWithError("the document did not load");
            break;
        }
        benchmark::DoNotOptimize(WalkOurs(document));
    }
    state.counters["faults"] = static_cast<double>(kx_bench::MinorFaults() - faults) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

// pugixml's default parse (entities, line ends, text nodes), in place over
// its own copy of the text, as load_buffer makes it.
void XmlPugixml(benchmark::State& state)
{
    const std::string& xml = Document1000();
    const long faults = kx_bench::MinorFaults();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size());
        if (!result) {
            state.SkipWithError(result.description());
            break;
        }
        benchmark::DoNotOptimize(WalkPugi(document));
    }
    state.counters["faults"] = static_cast<double>(kx_bench::MinorFaults() - faults) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

}  // namespace

BENCHMARK(XmlOurs)->Name("xml/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(XmlPugixml)->Name("xml/pugixml")->Unit(benchmark::kMicrosecond);
