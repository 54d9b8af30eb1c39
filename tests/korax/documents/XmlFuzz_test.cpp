// A bounded fuzz run over the parser (random token soup and mutations of
// the fixture documents), the entity decoder and the amount reader. Each
// input is parsed, its tree checked for consistent links, written, parsed
// again and destroyed; the sanitizer build turns any out-of-bounds read,
// overflow or leak into a failure. The run stops after a fixed number of
// inputs or two seconds, whichever comes first; the seed is fixed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/xml/Xml.hpp"
#include "tests/korax/documents/XmlLinks.hpp"

namespace XmlFuzz_test {

using Clock = std::chrono::steady_clock;

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(KX_FIXTURES_DIR) + "/documents/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kTokens[] = {
    "<", ">", "/", "</", "/>", "<a>", "</a>", "<b x=\"1\">", "</b>", "<!--", "-->", "<![CDATA[",
    "]]>", "<?xml version=\"1.0\"?>", "<?", "?>", "\"", "=", " ", "\n", "&", ";", "&#", "&#x",
    "99999999999999999999", "ff", "&amp;", "&lt", "a", "b", "x", "\xC3", "\xA7", "\0",
};

std::string RandomSoup(std::mt19937& rng) {
    std::string out;
    const int n = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < n; ++i) {
        if (rng() % 5 == 0)
            out += static_cast<char>(rng());
        else
            out += kTokens[rng() % std::size(kTokens)];
    }
    return out;
}

std::string Mutate(std::string text, std::mt19937& rng) {
    const int edits = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t at = rng() % text.size();
        switch (rng() % 5) {
            case 0: text[at] = static_cast<char>(rng()); break;
            case 1: text.erase(at, rng() % 16); break;
            case 2: text.insert(at, kTokens[rng() % std::size(kTokens)]); break;
            case 3: text.resize(at); break;
            default: text.insert(at, text.substr(rng() % text.size(), rng() % 64));
        }
    }
    return text;
}

TEST(XmlFuzz, ParserSurvivesHostileInput) {
    const std::string seeds[] = {ReadFixture("cfe_venda.xml"), ReadFixture("nfce_proc.xml"),
                                 ReadFixture("misc.xml")};
    std::mt19937 rng(20261216);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    int inputs = 0;
    for (; inputs < 20000 && Clock::now() < deadline; ++inputs) {
        const std::string input =
            rng() % 3 == 0 ? RandomSoup(rng) : Mutate(seeds[rng() % std::size(seeds)], rng);
        XML::Document doc;
        // result dropped: a broken input is read as far as it goes, which is what is checked
        (void)doc.LoadText(input, inputs % 2 ? Misc::Utf8ParaLatin1 : XML::NoConversion);
        ASSERT_STREQ(xml_test::BrokenLink(doc), "") << "input " << inputs;
        const std::string written = doc.Write(inputs % 3 == 0 ? XML::WriteIndented : 0, XML::NoConversion);
        XML::Document again;
        (void)again.LoadText(written, XML::NoConversion);  // result dropped: as above
        ASSERT_STREQ(xml_test::BrokenLink(again), "") << "input " << inputs;
        XML::AppendClone(again, *doc.FirstChild());
        ASSERT_STREQ(xml_test::BrokenLink(again), "") << "input " << inputs;
        ASSERT_STREQ(xml_test::BrokenLink(doc), "") << "input " << inputs;
    }
    EXPECT_GT(inputs, 100);
}

TEST(XmlFuzz, DecoderAndAmountReaderSurviveHostileInput) {
    std::mt19937 rng(7);
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    for (int i = 0; i < 50000 && Clock::now() < deadline; ++i) {
        std::string text = RandomSoup(rng);
        if (rng() % 2) text = std::string(rng() % 40, static_cast<char>('0' + rng() % 10)) + text;
        const std::string decoded = XML::DecodeEntities(text);
        ASSERT_LE(decoded.size(), text.size());
        (void)Palvo::DocumentoFiscal::A2(text).Texto();  // result dropped: only that it runs safely is checked
        (void)Palvo::DocumentoFiscal::I2(text).TextoMonetario();  // result dropped: only that it runs safely is checked
    }
}

}  // namespace XmlFuzz_test
