#pragma once
// The exported functions of libjov.so. Every argument is a zero-terminated
// single-byte text (a null pointer reads as empty); the result is 0 when the
// report file was written and -1 otherwise. The host calls one at a time.

#include <cstdint>

#include "jov/base/ConvencaoChamada.hpp"

#define JOV_EXPORT __attribute__((visibility("default")))

extern "C" {

JOV_EXPORT std::int32_t JOV_STDCALL VendasCPFCNPJ(const char* CdFilial, const char* CpfCnpj, const char* MesAno,
                                                   const char* NomePaf, const char* VersaoPaf,
                                                   const char* Diretorio, const char* NomeArquivo);
JOV_EXPORT std::int32_t JOV_STDCALL RegistroPaf(const char* CdFilial, const char* CdCaixa, const char* DataIni,
                                                 const char* DataFim, const char* Diretorio,
                                                 const char* NomeArquivo);
JOV_EXPORT std::int32_t JOV_STDCALL RequisicaoExterna(const char* CdFilial, const char* DataIni,
                                                       const char* DataFim, const char* NomePaf,
                                                       const char* VersaoPaf, const char* Diretorio,
                                                       const char* NomeArquivo);
}
