// The library-wide switch that stops the engines' periodic link check.
#pragma once

#include <atomic>
#include <cstdint>

// 0 when the library is loaded; once set to 1 (by VX693_vx693DLL) it stays 1
// for the life of the process, and the link monitor then reports the printer
// ready without polling it. Written without the API mutex.
extern std::atomic<std::uint8_t> IgnorarVerificacaoLigacao;
