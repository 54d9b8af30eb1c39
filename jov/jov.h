/* libjov.so: the three exported functions that write the PAF-ECF report
 * files, for C (C99 and later) and C++ hosts. Link with -ljov
 * (pkg-config jov), or dlopen "libjov.so.3" and look the names up.
 *
 * What the library needs on the machine (read once, when it is loaded):
 *   the registry file, REGEDIT4 text ($JOV_REGISTRY, default
 *   /etc/jov/registry.reg; created, without connections, when missing),
 *   with the enciphered connection strings (made with jov_cifra); the
 *   cipher key file ($JOV_KEY_FILE, default set at build time,
 *   /etc/jov/cipher.key); for signed files, libsign_bema.so, looked for in
 *   the absolute folders of LD_LIBRARY_PATH, then in the loader's cache,
 *   never in the current folder, and the EAD key file ($JOV_EAD_KEY_FILE,
 *   default /etc/jov/ead.key). Key files must be regular files readable by
 *   their owner only, owned by root or by the host's user. docs/jov.md of
 *   the source tree gives the registry's values, the tables and columns
 *   each report reads, and a worked example from an empty database.
 *
 * Every argument is a zero-terminated single-byte (Windows-1252) text,
 * only read; a null pointer reads as an empty text. Dates are "dd/mm/aaaa"
 * (day, month, four-digit year: "05/03/2026"), a month is "mm/aaaa".
 * The file written is Diretorio followed by NomeArquivo, joined with
 * nothing between them: give Diretorio with its trailing "/". When
 * Diretorio is not an existing folder, one level of it is created. An
 * existing file of that name is replaced.
 *
 * Result: 0 when the file was written (signed, or left unsigned when the
 * signing library or its key is missing), -1 otherwise (also when the
 * signing library ran and did not sign the file). Why a file was not
 * written or not signed is written to the host's standard error as one
 * line "jov: Erro: ..." (or "jov: Aviso: ..."), in Windows-1252; after a
 * failed load every export answers -1 with such a line too. No secret
 * (key, connection string) ever reaches those lines.
 *
 * The exports share one database connection and one report module: they
 * may be called from any thread, and run one at a time (a call waits for
 * the one in progress).
 *
 * Fork. The library works in the process that loaded it only: in a child
 * of it (fork) every export answers -1 at once with a line "jov: Erro:
 * <export> não gerado: este processo foi criado por fork ..." and touches
 * nothing of the parent's connection; the child's exit closes nothing of
 * it. A fork while another thread is in an export waits for that export
 * to end. */
#ifndef JOV_JOV_H
#define JOV_JOV_H

#include <stdint.h>

/* The calling convention of the exports: stdcall where the system has one
 * (32-bit Windows), else the platform's C convention. */
#if defined(_WIN32)
#define JOV_CHAMADA __stdcall
#else
#define JOV_CHAMADA
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The sales of a month by customer tax number.
 *   CdFilial     the branch code
 *   CpfCnpj      one customer's CPF or CNPJ, or "T" for every customer
 *   MesAno       the month, "mm/aaaa"
 *   NomePaf      the application's name (upper-cased, 50 characters)
 *   VersaoPaf    the application's version (10 characters)
 *   Diretorio    the folder, with its trailing "/"
 *   NomeArquivo  the file name
 * 0 written, -1 not written. */
int32_t JOV_CHAMADA VendasCPFCNPJ(const char* CdFilial, const char* CpfCnpj, const char* MesAno,
                                  const char* NomePaf, const char* VersaoPaf, const char* Diretorio,
                                  const char* NomeArquivo);

/* The PAF registration report: daily totals, products and stock, open
 * orders and NFC-e documents of a period.
 *   CdFilial     the branch code
 *   CdCaixa      the cash register's code
 *   DataIni      the first day, "dd/mm/aaaa"
 *   DataFim      the last day, "dd/mm/aaaa"
 *   Diretorio    the folder, with its trailing "/"
 *   NomeArquivo  the file name
 * 0 written, -1 not written. */
int32_t JOV_CHAMADA RegistroPaf(const char* CdFilial, const char* CdCaixa, const char* DataIni,
                                const char* DataFim, const char* Diretorio, const char* NomeArquivo);

/* The external requisitions of a period.
 *   CdFilial     the branch code
 *   DataIni      the first day, "dd/mm/aaaa"
 *   DataFim      the last day, "dd/mm/aaaa"
 *   NomePaf      the application's name (upper-cased, 50 characters)
 *   VersaoPaf    the application's version (10 characters)
 *   Diretorio    the folder, with its trailing "/"
 *   NomeArquivo  the file name
 * 0 written; -1 not written, also when the period has no requisition (no
 * file is then written, and a "jov: Aviso:" line says so). */
int32_t JOV_CHAMADA RequisicaoExterna(const char* CdFilial, const char* DataIni, const char* DataFim,
                                      const char* NomePaf, const char* VersaoPaf, const char* Diretorio,
                                      const char* NomeArquivo);

#ifdef __cplusplus
}
#endif

#endif
