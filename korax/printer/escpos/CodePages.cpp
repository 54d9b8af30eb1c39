// ESC t values of the library's code-page numbers. The library names five:
// 0 PC437, 1 PC850, 2 PC860, 6 WPC1252, 25 ISO 8859-1.

#include "korax/printer/escpos/EscPOS.hpp"

namespace EscPOSPrinter {
namespace {

struct CodePageEntry {
    int libraryPage;
    int escT;
};

constexpr CodePageEntry kCodePages[] = {
    {0, 0},   {1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 14},  {6, 16},
    {7, 17},  {8, 18},  {10, 19}, {11, 33}, {12, 34}, {14, 36}, {15, 37},
    {16, 45}, {17, 46}, {18, 47}, {20, 49}, {21, 50}, {22, 51}, {25, 255},
};

}  // namespace

int EscPosCodePage(int libraryPage) {
    for (const CodePageEntry& e : kCodePages)
        if (e.libraryPage == libraryPage) return e.escT;
    return -1;
}

}  // namespace EscPOSPrinter
