#pragma once
// Query settings for tests of serial printers against the fake printer.
//
// The models ask a serial printer with 100 ms time-outs. A loaded machine
// can leave the fake printer's thread unscheduled that long, and an answer
// would then read as silence: a test whose printer answers gives its models
// these settings instead, so that only the code under test decides what it
// sees. A query the printer leaves unanswered waits the whole time-out, so
// a test that expects silence keeps the models' own time-out for it.

#include "korax/printer/models/ModelTables.hpp"

namespace fake_printer {

// Every query answered.
inline constexpr Palvo::Printer::QuerySettings kPatientQueries{5000, 5000, 4};
// Status answered; identification queries that some model leaves unanswered.
inline constexpr Palvo::Printer::QuerySettings kPatientStatusQueries{5000, 100, 4};

}  // namespace fake_printer
