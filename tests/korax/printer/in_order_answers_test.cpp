// The in-order answers the output line is owed, taken out of what a reader
// of the line gets: told by what was asked and in what order, whatever the
// bytes look like and however the line cuts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korax/printer/InOrderAnswers.hpp"

namespace in_order_answers_test {

using Palvo::Printer::InOrderAnswers;
using namespace std::string_literals;

struct Case {
    const char* name;
    std::string answer;  // the expected answer
    bool nul;            // a NUL may end it
    std::size_t due;
    std::string line;    // what came on the line, in order
    std::string reader;  // what a reader of the line gets
    std::size_t answered;
};

const Case kCases[] = {
    {"StatusAfterTheAnswer", "_VX693", true, 1, "_VX693\0\x12\x12\x12\x12"s, "\x12\x12\x12\x12", 1},
    {"StatusBeforeTheAnswer", "_VX693", true, 1, "\x12\x12\x12\x12_VX693\0"s, "\x12\x12\x12\x12", 1},
    {"AnswerWithoutItsNul", "_VX693", true, 1, "_VX693\x12\x12\x12\x12", "\x12\x12\x12\x12", 1},
    {"TwoOwedBackToBack", "_VX693", true, 2, "_VX693_VX693\0"s, "", 2},
    // The short form has no end byte, and its first byte reads as a status
    // byte ('V': bits 1 and 4 set, 0 and 7 clear).
    {"ShortFormAfterAStatusEndingInItsFirstByte", "VX478", false, 1, "\x12\x12\x12VVX478", "\x12\x12\x12V", 1},
    {"ShortFormBeforeAStatusStartingWithItsFirstByte", "VX478", false, 1, "VX478V\x12\x12\x12", "V\x12\x12\x12", 1},
    // The reader's own request of the same kind was made after the owed
    // ones, so its answer comes after theirs.
    {"TheReadersOwnAnswerAfterTheOwedOne", "VX478", false, 1, "VX478VX478", "VX478", 1},
    {"NoneOwed", "_VX693", true, 0, "_VX693\0"s, "_VX693\0"s, 0},
    {"ANulNotAfterAnAnswerIsTheReaders", "_VX693", true, 1, "\0_VX693"s, "\0"s, 1},
    {"ANulAfterTheShortFormIsTheReaders", "VX478", false, 1, "VX478\0"s, "\0"s, 1},
    {"AnotherAnswerStartingAlike", "_VX693", true, 1, "_03.00.11\0"s, "_03.00.11\0"s, 0},
    {"AnAnswerCutShortThenAnother", "_VX693", true, 1, "_VX_VX693"s, "_VX", 1},
};

class Answers : public ::testing::TestWithParam<Case> {};

// The line whole in one read, and a byte at a time.
TEST_P(Answers, AreTakenOutOfTheReadersBytes) {
    const Case& c = GetParam();
    for (const bool byteAtATime : {false, true}) {
        SCOPED_TRACE(byteAtATime ? "a byte at a time" : "whole");
        InOrderAnswers answers;
        answers.SetForm(c.answer, c.nul);
        answers.Owe(c.due);
        std::string reader;
        char out[64];
        if (byteAtATime) {
            for (const char b : c.line) {
                answers.Feed(&b, 1);
                for (std::size_t n; (n = answers.Take(out, sizeof out)) > 0;) reader.append(out, n);
            }
        } else {
            answers.Feed(c.line.data(), c.line.size());
        }
        for (std::size_t n; (n = answers.Take(out, 3)) > 0;) reader.append(out, n);
        EXPECT_EQ(reader, c.reader);
        EXPECT_EQ(answers.TakeAnswered(), c.answered);
        EXPECT_EQ(answers.TakeAnswered(), 0u);
        EXPECT_EQ(answers.Due(), c.due - c.answered);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, Answers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Around a reader's request: what came before it (`before`, held as an
// answer's start maybe) is never its reply; bytes that begin an answer and
// end the reply, the line quiet after them, are the reader's when it takes
// them (a status reader of four bytes whose wait is over, HeldEndingReply),
// and an answer that comes later is still the line's.
struct Request {
    const char* name;
    std::string before;  // on the line before the request
    std::string after;   // after it
    std::string later;   // after the reader took what was held
    std::string reader;  // what the request's reader gets
    std::size_t answered;
};

const Request kRequests[] = {
    {"AStartBeforeTheRequestThatIsNoAnswerIsDropped", "V", "\x12\x12\x12\x12", "", "\x12\x12\x12\x12", 0},
    {"AStartBeforeTheRequestThatIsTheAnswerIsTaken", "VX", "478\x12\x12\x12\x12", "", "\x12\x12\x12\x12", 1},
    {"AStartBeforeTheRequestIsNotTheReaders", "V", "", "X478", "", 1},
    {"AStartEndingTheReplyIsTheReaders", "", "\x12\x12\x12V", "VX478", "\x12\x12\x12V", 1},
    {"AStartEndingTheReplyIsTheReadersThoughTheAnswerFollows", "", "\x12\x12\x12VVX", "478", "\x12\x12\x12V", 1},
};

class Requests : public ::testing::TestWithParam<Request> {};

TEST_P(Requests, GetNoByteOfWhatCameBeforeThemAndTheEndOfTheirReply) {
    const Request& c = GetParam();
    InOrderAnswers answers;
    answers.SetForm("VX478", false);
    answers.Owe(1);
    char out[64];
    answers.Feed(c.before.data(), c.before.size());
    while (answers.Take(out, sizeof out) > 0) {
    }
    answers.AgeHeld();
    answers.Feed(c.after.data(), c.after.size());
    std::string reader;
    for (std::size_t n; (n = answers.Take(out, sizeof out)) > 0;) reader.append(out, n);
    const unsigned held =
        Palvo::Printer::HeldEndingReply(&answers, out, static_cast<unsigned>(reader.size()), 4);
    reader.append(out, held);
    answers.Feed(c.later.data(), c.later.size());
    for (std::size_t n; (n = answers.Take(out, sizeof out)) > 0;) reader.append(out, n);
    EXPECT_EQ(reader, c.reader);
    EXPECT_EQ(answers.TakeAnswered(), c.answered);
}

INSTANTIATE_TEST_SUITE_P(Lines, Requests, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& info) { return std::string(info.param.name); });

// The start of an answer held when the link goes (a restart) never ends:
// it is the reader's, and nothing is owed on the new link.
TEST(InOrderAnswers, ARestartGivesTheHeldStartToTheReaderAndOwesNothing) {
    InOrderAnswers answers;
    answers.SetForm("_VX693", true);
    answers.Owe(2);
    answers.Feed("\x12_VX", 4);
    char out[16];
    EXPECT_EQ(answers.Take(out, sizeof out), 1u);
    answers.Restart();
    EXPECT_EQ(answers.Due(), 0u);
    const std::size_t n = answers.Take(out, sizeof out);
    EXPECT_EQ(std::string(out, n), "_VX");
    answers.Feed("_VX693", 6);
    EXPECT_EQ(answers.Take(out, sizeof out), 6u);
    EXPECT_EQ(answers.TakeAnswered(), 0u);
}

}  // namespace in_order_answers_test
