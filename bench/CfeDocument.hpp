#pragma once
// A CF-e SAT sale of a given number of items, as a SAT device returns it
// (UTF-8, indented, the signature block at the end), for the benchmarks.

#include <string>

namespace kx_bench {

// Items alternate between a product with ICMS 00, PIS and COFINS groups and
// one under the simple regime with a discount, so every reader path runs;
// the totals add up, so the document passes the totals check.
std::string CfeSale(int items);

}  // namespace kx_bench
