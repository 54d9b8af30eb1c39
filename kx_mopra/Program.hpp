// The command line of the tool: help screens, one status query, the send
// commands in argument order, or the status monitor.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "kx_mopra/Procedures.hpp"

namespace kx_mopra {

struct Environment {
  Board board;
  std::function<void(long milliseconds)> sleep;
  std::function<std::time_t()> now;  // calendar seconds
};

// The support line of the options menu: values of the build.
struct SupportLine {
  const char* web;
  const char* email;
};
[[nodiscard]] SupportLine DefaultSupportLine();

void PrintOptionsMenu(Console& console);
void PrintExamples(Console& console);
void RunMonitor(Environment& env);

// Runs the command line (arguments without the program name). The tool
// always exits with 0.
[[nodiscard]] int Run(const std::vector<std::string>& arguments, Environment& env);

}  // namespace kx_mopra
