/* libkorax.so: the exported functions, for C (C89 and later) and C++ hosts.
 *
 * Return codes. Every function but VX693_vx693DLL and SetType returns an
 * int; the log's call record ("log.txt") writes the code and its name:
 *     1   "TRUE"    success: all of what the call was asked to print was
 *                   sent to the printer, whole
 *     0   "FALSE"   refused or failed: the printer reports a fault (no
 *                   paper, cover open, off-line, cutter or mechanism error),
 *                   the device did not answer, something was not found, part
 *                   of what was asked was not printed (the call record says
 *                   "Impressão incompleta: " and what, from LOG 1 up; the
 *                   rest was printed), or the function does nothing here
 *                   (see each function)
 *   -99   VX693_ERRO_PARAMETRO_INVALIDO      a parameter is null, empty or
 *                                            out of range; a number given
 *                                            as text is its digits and
 *                                            nothing else (no blank, sign
 *                                            or other character around
 *                                            them); the call record names
 *                                            the parameter ("Parametro N:
 *                                            ...")
 *    -8   VX693_ERRO_FALHA_ABERTURA_ARQUIVO  a file could not be opened
 *   -27   VX693_ERRO_GENERICO                the print service failed (a
 *                                            fiscal document that failed its
 *                                            totals check, would not print
 *                                            whole or holds an amount past
 *                                            what a printout holds, a
 *                                            PDF the renderer could not
 *                                            finish, a text file that could
 *                                            not be read)
 * VX693_Criar_NovoDispositivo returns an index instead. Where a failure's
 * reason is written (the log and its level, standard output, standard
 * error) is told in docs/falhas.md of the source tree; a host should keep
 * both of its output streams.
 *
 * Calls and threads. The calls may come from any thread of the host and
 * are serialised: one runs at a time, and a call waits for the one another
 * thread is in. A function must not be called again from inside a call (a
 * signal handler, say). What a call sets belongs to the library, not to
 * the calling thread: the current printer (chosen by VX693_Set_Dispositivo,
 * VX693_Set_DispositivoPorNome, VX693_setIP_Porta and
 * VX693_Criar_NovoDispositivo), the list of network devices and the
 * settings (the VX693_reg... functions, VX693_setSize_Qrcode) hold for
 * every thread until they are changed. Two threads that each choose a
 * printer and then print may print on each other's printer: a host that
 * drives several printers from several threads holds a lock of its own
 * from the choice of a printer to its last call on it. VX693_vx693DLL and
 * SetType take no lock.
 *
 * Looking for a printer. The functions marked "Looks for a printer" need
 * one, and the first of them to run while there is no current printer
 * finds it (one refused for a null parameter does not look): with METODO_DE_COMUNICACAO
 * ETHERNET and IP_E_PORTA set, that network printer; otherwise the local
 * serial printer of PORTA and MODELO in "CONVERSOR.ini", searched for, while SALVAR_INI is 1
 * (the default) or PORTA is empty, on the first 19 serial ports (COM1 to
 * COM19), model after model. The other functions never look for one.
 *
 * Waits. A call returns once its work is done or given up. A query of a
 * network printer has 2.5 s to be answered (one that finds the link lost
 * connects again first, in at most 5 s), a query of a serial printer
 * 0.1 s. A query, and the drawer pulse, first wait for the burst of rows
 * being written to the printer to end: for as long as the printer goes on
 * taking its bytes, and at most the query's time (2.5 s, 0.1 s) after it
 * last took any. Besides the waits given with each function ("Waits:
 * ..."):
 *   - every call waits for the call another thread is in, to its end;
 *   - every call but VX693_vx693DLL and SetType, after its work, waits up
 *     to 10 s for the current printer to take the rows still held for it,
 *     of this call or of an earlier print: after a print to a printer that
 *     reads slowly or not at all, any call may take 10 s;
 *   - the call that looks for a printer and finds none current: for a
 *     network printer the connection (at most 5 s) and its identification
 *     (seven queries, at most 17.5 s; 15 s for a printer that takes the
 *     connection and never answers, which is then read as off-line, without
 *     waiting, until it is chosen again); for a serial printer the search
 *     (0.1 s for each port that opens and does not answer, for each of four
 *     models: about 8 s when all 19 ports are silent terminals, nothing
 *     when none opens) and its identification (0.7 s; 1 s for a VX478 or
 *     VX462), then, its port and model being written to the settings
 *     file, up to 10 s for that file's lock;
 *   - loading the library reads "CONVERSOR.ini": up to 10 s while another
 *     process holds the file's lock (it is then read as missing).
 *
 * The session's folder. "CONVERSOR.ini", "log.txt" (in PASTA_LOG, which
 * is relative to it), the kept image and the dump file are in the
 * process's current folder at load, which stays their folder whatever the
 * current folder becomes.
 *
 * Unloading the library (dlclose, or the process's exit) waits up to 30 s
 * for a call another thread is still in, then for each printer until it
 * has taken every row it holds or has taken none for 10 s.
 *
 * Fork. The library works in the process that loaded it only: in a child
 * of it (fork) every function that returns a code answers 0 at once and
 * writes one line "korax: Chamada recusada: ..." on standard error, and
 * the child's exit ends nothing of the parent's session. A fork while
 * another thread is in a call waits for that call to end. What the library
 * opened is close-on-exec, so a program the host starts inherits none of
 * it.
 *
 * Texts. Every text argument is zero-terminated and only read, and may be
 * freed once the call returns. Texts to print (VX693_iImprimirTexto,
 * VX693_iImprimirArquivo, the text beside a QR code, the text between the
 * markup's tags) are in the character set of the setting
 * CONJUNTO_CARACTERES:
 *   UTF8, the default: printed through the printer's ISO 8859-1 page,
 *     which holds Latin-1 and, at 80 to 9F (hex), the 27 characters
 *     Windows-1252 puts there (the euro sign, typographic quotes and
 *     dashes, the ellipsis, the trade mark sign, ...). A character the page
 *     holds prints as itself; the C1 controls U+0080 to U+009F print as
 *     blanks; any other well-formed character prints as one "?". Invalid
 *     UTF-8 is no error: a byte that starts no well-formed sequence is sent
 *     as it is and prints as the page's character of that byte (so a
 *     Latin-1 or Windows-1252 text prints as written); the overlong forms
 *     C1 80 to C1 BF print as the ASCII characters 40 to 7F.
 *   a printer code page (PC437, PC850, PC860, WPC1252, ISO 8859-1): the
 *     bytes are sent unchanged and print as that page's characters; a byte
 *     the page has no character for prints as a blank.
 * In either set the bytes below 20 (hex) reach the printer as they are,
 * where they are its commands (a line feed ends the line): a host that
 * prints text from elsewhere removes them. The data of bar codes and QR
 * codes (the markup's tags, dadosQR) are not converted: a QR code holds the
 * bytes given. Fiscal XML is the document as issued (UTF-8), its texts
 * converted as under UTF8. File paths are the system's bytes.
 * What the library writes: output buffers hold ASCII, but for the model
 * name and serial number, which are the device's bytes. In "log.txt" the
 * host's texts are escaped to ASCII (a byte outside 20 to 7F as \xNN, tab,
 * carriage return and line feed as \t, \r, \n); the library's messages are
 * UTF-8, except the words of the record's frame "Exceção" (a level),
 * "Função:" and "função:", which are Latin-1. Standard output and standard
 * error: docs/falhas.md.
 *
 * Output buffers (char* saida) are supplied by the host and must hold
 * KORAX_TAMANHO_SAIDA bytes; the library writes a zero-terminated text of
 * at most that many bytes, terminator included, and cuts a longer device
 * text. A null output buffer is refused with -99.
 *
 * The markup of printed texts (<b>, <ce>, <ean13>, <qrcode>, ...) is listed
 * in docs/marcacao.md; the settings keys in docs/configuracao.md. */
#ifndef KORAX_KORAX_H
#define KORAX_KORAX_H

#ifdef __cplusplus
extern "C" {
#endif

/* The calling convention of the exports: the platform's C convention. */
#define KORAX_CHAMADA

#define VX693_ERRO_PARAMETRO_INVALIDO (-99)
#define VX693_ERRO_FALHA_ABERTURA_ARQUIVO (-8)
#define VX693_ERRO_GENERICO (-27)

/* Bytes, terminator included, that the library writes at most into an
 * output buffer. */
#define KORAX_TAMANHO_SAIDA 64

/* ---- Printer, port and status ---- */

/* Asks the current printer to identify itself. 1 when it answered, 0 when
 * it did not. No port is opened or changed. Looks for a printer. Waits: the
 * identification, a network printer up to 17.5 s (seven queries), a
 * serial one 0.7 s (a VX478 or VX462 1 s). */
int KORAX_CHAMADA VX693_eBuscarPortaVelocidade(void);

/* Does nothing (the port stays open while the library is loaded; an idle
 * port is closed by itself after 5 s). Always 1. Waits: none of its own. */
int KORAX_CHAMADA VX693_fecharPorta(void);

/* Opens the cash drawer (pin 0, 300 ms on, 500 ms off). 1 when the pulse
 * was sent to the printer; 0 when it could not be (the printer stopped
 * taking bytes in the middle of a print, or the link failed), and the call
 * record says so. Looks for a printer. Waits: the end of the burst being
 * written, as a query does (see Waits above). */
int KORAX_CHAMADA VX693_iAcionarGaveta(void);

/* Reads the printer's status now and writes one answer into saida.
 *   tipo     which answer, 1 to 8 (the text for 0 / the text for 1):
 *              1 "Impressora operacional" / "Impressora em falha"
 *              2 "Impressora On-line"     / "Impressora Off-line"
 *              3 "Papel Ok"               / "Fim de papel"
 *              4 "Guilhotina detectada"   / "Guilhotina nao detectada"
 *              5 "Tampa termica fechada"  / "Tampa termica aberta"
 *              6 "Papel Ok"               / "Papel acabando"
 *              7 "Gaveta aberta"          / "Gaveta fechada"
 *              8 "Com cheque"             / "Sem cheque"
 *   formato  0 or '0': saida gets the digit "0" or "1"; 1 or '1': saida
 *            gets the text above (ASCII)
 *   saida    KORAX_TAMANHO_SAIDA bytes
 * 1 when the printer answered; 0 when no printer answered (none found,
 * a refused or lost link, a printer that is silent or off): no state is
 * then given, saida is left empty and the call record says "Falha na
 * atualização do estado em tempo - real!"; -99 for a null saida, a tipo
 * outside 1..8 or another formato. Looks for a printer. Waits: one status
 * query (an answer younger than 0.1 s is used again). */
int KORAX_CHAMADA VX693_rConsultaStatusImpressora(int tipo, int formato, char* saida);

/* Writes the drawer's state into saida (KORAX_TAMANHO_SAIDA bytes): "1"
 * "Gaveta fechada", "0" "Gaveta aberta", as kind 7 of
 * VX693_rConsultaStatusImpressora. 1 when the printer answered; 0 when no
 * printer answered (saida is then not written; the call record says
 * "Falhou a atualização do estado em tempo-real!"); -99 for a null saida.
 * Looks for a printer. Waits: one status query, as
 * VX693_rConsultaStatusImpressora. */
int KORAX_CHAMADA VX693_rStatusGaveta(char* saida);

/* Does nothing. Always 1 (its record names no code). Waits: none of its
 * own. */
int KORAX_CHAMADA VX693_rStatusGuilhotina(void);

/* Waits (at most 10 s) until the printer has been sent everything printed
 * so far, then checks its state. 1 when all was sent and the printer
 * reports no fault, else 0; 0 also while receipts went on without the
 * printer's answer that it printed them (one that ignores the model-name
 * query, 30 s after it read them), until it has given as many answers
 * since. Looks for a printer. Waits: those 10 s and one
 * status query; with the wait after every call, up to 20 s and a query for
 * a printer that takes nothing. */
int KORAX_CHAMADA VX693_Consulta_UltimaImpressao(void);

/* Writes the printer's model name, as it reports it now, into saida
 * (KORAX_TAMANHO_SAIDA bytes). 1; 0 when the printer did not answer; -99
 * for a null saida. Looks for a printer. Waits: the identification, a
 * network printer up to 17.5 s (seven queries), a
 * serial one 0.7 s (a VX478 or VX462 1 s); 15 s for a network printer that no longer answers. */
int KORAX_CHAMADA VX693_ModeloImpressora(char* saida);

/* Writes the serial number that the printer reported when it was last
 * identified into saida (KORAX_TAMANHO_SAIDA bytes; no new query). 1 when
 * the printer has reported a model name, else 0 (saida may then be
 * empty); -99 for a null saida. Looks for a printer. Waits: none of its
 * own. */
int KORAX_CHAMADA VX693_ConsultaNumeroSerie(char* saida);

/* ---- Printing ----
 * Each refuses with 0 while the printer reports a fault (the log's record,
 * from LOG 1 up, says which), and each looks for a printer. Waits: the
 * state check (one status query) and the rendering; a print longer than
 * the 640 inches of paper the library holds, while the printer takes
 * nothing (cover open, paper out, link lost), waits without bound for it
 * to take rows again. */

/* Prints a text with its markup (docs/marcacao.md).
 *   texto    the text, in the CONJUNTO_CARACTERES character set; null: 0
 *   tamanho  how many bytes of texto to print; 0 or negative: up to its
 *            zero byte (never past it)
 * 1 when printed whole; 0 when refused, or when part of it was not printed
 * (a tag whose content is refused, which also says why on standard error;
 * a symbol or picture that does not fit; characters past the line's end):
 * the rest is printed, and the call record says what was not. */
int KORAX_CHAMADA VX693_iImprimirTexto(const char* texto, int tamanho);

/* Prints a text file whole, with its markup, as VX693_iImprimirTexto does.
 * Only a regular file is read. 1 when printed; 0 for a null caminho or a
 * printer fault; -27 when the file could not be read. */
int KORAX_CHAMADA VX693_iImprimirArquivo(const char* caminho);

/* Prints a BMP image file; a path that holds ".pdf" (lower case, anywhere)
 * is printed as a PDF document instead, every page scaled to the paper's
 * printable width (rendered by gs, each page a file of its own).
 * The printer's state is checked first (after the null check).
 * 1 when printed whole; 0 for a printer fault, a missing renderer, a PDF of
 * which no page could be read, or a page that stopped reading while the
 * document printed; -99 for a null caminho, or an empty one once the state
 * check has passed (without a ready printer "" answers 0); -8 when the
 * file could not be opened or is no BMP image; -27, with nothing of the
 * document printed, when the renderer did not end well (an exit status, a
 * signal, a page missing or unreadable) or passed its time (60 s) or its
 * bound on the page files (64 MiB in all). Waits: a PDF's renderer, up to
 * 60 s. */
int KORAX_CHAMADA VX693_iImprimirBMP(const char* caminho);

/* Prints a BMP image file (never as a PDF). Codes as VX693_iImprimirBMP. */
int KORAX_CHAMADA VX693_iImprimirImagem(const char* caminho);

/* Loads a BMP image file and keeps it for VX693_iImprimirBMPMemoria; while
 * the printer reports no fault the file is also copied to
 * "VX693_iCarregarBMPMemoria.bmp" in the session's folder, which a later
 * session prints when nothing was loaded; a symbolic link at that name is
 * never written through (it is refused with a line on standard error and
 * in the log).
 *   caminho  the file's path
 *   modo     0 or '0': black where a dot is darker than half grey;
 *            1 or '1': dithered (a black-and-white image stays as it is)
 * 1 when loaded; 0 when loaded but not copied (printer fault, a link at
 * the file's name, or the copy could not be written); -99 for a
 * null or empty caminho or another modo; -8 when the file could not be
 * read as a BMP image. */
int KORAX_CHAMADA VX693_iCarregarBMPMemoria(const char* caminho, int modo);

/* Prints the image kept by VX693_iCarregarBMPMemoria (or, when none is
 * kept, the file "VX693_iCarregarBMPMemoria.bmp"). 1 when printed; 0 when
 * there is no image or the printer reports a fault. */
int KORAX_CHAMADA VX693_iImprimirBMPMemoria(void);

/* Sets the module size, in dots, of the QR codes printed by the markup and
 * by VX693_iImprimeQRCode_TextoDireita, for this session (the setting
 * TAMANHO_QRCODE sets it again at the next load and before every fiscal
 * printout). The printer takes only sizes below 16. Always 1. Looks for a
 * printer. Waits: none of its own. */
int KORAX_CHAMADA VX693_setSize_Qrcode(int tamanho);

/* Prints a QR code of dadosQR with texto, with its markup, beside it (under
 * it when the room beside the symbol holds fewer than 8 characters).
 * 1 when printed; 0, with nothing printed, when the printer reports a
 * fault, dadosQR does not fit a QR code, or the symbol at the module size
 * of VX693_setSize_Qrcode is wider than the paper; -99 when either text is
 * null. */
int KORAX_CHAMADA VX693_iImprimeQRCode_TextoDireita(const char* dadosQR, const char* texto);

/* ---- Fiscal documents ----
 * The three print the extract of a CF-e SAT sale or cancellation, or the
 * DANFE of an NFC-e, from its XML. Arguments:
 *   xml                the document's XML text, or the path of a regular
 *                      file that holds it; at most 4 MiB either way
 *   protocolo          NFC-e: the authorisation protocol number, used when
 *                      the XML carries none; may be null or empty
 *   dataHoraProtocolo  NFC-e, read only when protocolo is given: the
 *                      authorisation date and time, "YYYY-MM-DDTHH:MM:SS"
 *   opcaoDANFE         0 the full DANFE or extract; 1 the DANFE without the
 *                      item table; 2 (NFC-e only) a cancelled NFC-e
 *   idCsc, csc         NFC-e: the identifier (at least 6 characters) and
 *                      the security code (not empty) of the QR code; never
 *                      written to the log (for a CF-e they are not read)
 *   opcaoExibicao      0, 1 or 2; checked, and changes nothing printed
 *   reservado          not read (logged as a number)
 *   valorPago          (VX693_iImprimirXML_NFCe only) the amount the
 *                      consumer paid, for the change line, in one of these
 *                      forms and nothing else: digits ("1234"); one or two
 *                      decimals after a comma or a point ("1234,5",
 *                      "1234.56"); points grouping the thousands before a
 *                      decimal comma ("1.234.567,89"); null or "" means 0.
 *                      "1.234" (a point that may group or mark), a blank, a
 *                      sign or any other character is -99
 * Settings read before every printout: "CONVERSOR.ini" is loaded again, so
 * a change takes effect at the next document (docs/configuracao.md).
 * 1 when printed; 0 when xml is neither a document nor the path of one, or
 * the printer reports a fault; -99 for a null or empty xml, a document
 * larger than 4 MiB (text or file, not read), an opcaoDANFE
 * or opcaoExibicao out of range, a null idCsc or csc, an idCsc shorter than
 * 6, an empty csc, a dataHoraProtocolo null, empty or shorter than 19
 * while protocolo is given, or a valorPago in no form above or past
 * 92.233.720.368.547.758,07; -27 when the document failed its totals check
 * (setting VERIFICAR_CALCULOS_XML), holds an amount that is no decimal
 * number ("-5.00", "1,50", "1e5") or too large, would not print whole (more items,
 * payments or observations than a printout holds, an access key or QR code
 * that cannot be printed, a header logo that cannot be read), is an NFC-e
 * its own protocol does not authorise or that carries a second protocol,
 * or could not be printed: nothing of
 * it is printed, and the reason, in Latin-1, is written to standard output.
 * Every payment of the document prints with its own amount, and the change
 * is the document's vTroco or, without it, what was paid beyond the amount
 * due (valorPago counting where it is more than the payments). Looks for a
 * printer. Waits: the state check, the settings file read again (up to
 * 10 s more while another process holds its lock), the layout, then up to 10 s for the printer to take the printout; with the
 * wait after every call, up to 20 s for a printer that takes nothing. */
int KORAX_CHAMADA VX693_iImprimirXML(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                     int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                     unsigned char reservado);
/* As VX693_iImprimirXML. */
int KORAX_CHAMADA VX693_iImprimirXMLString(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                           int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                           unsigned char reservado);
/* As VX693_iImprimirXML, with the amount paid. */
int KORAX_CHAMADA VX693_iImprimirXML_NFCe(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                          int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                          unsigned char reservado, const char* valorPago);

/* ---- Settings (written to "CONVERSOR.ini" when that file exists; it is
 * never created, and the setting then holds for this session only). None
 * looks for a printer; each waits for the file's rewrite, and up to 10 s
 * for the file's lock while another process holds it (the file is then
 * neither read nor written, and the setting holds for this session only).
 * ---- */

/* Sets CODEPAGE_AUTOMATICO: valor's first character '1' on, '0' off.
 * 1; -99 for a null valor or another first character. */
int KORAX_CHAMADA VX693_regCodePageAutomatico(const char* valor);

/* Sets ENTERAUTOMATICO (a line feed after every printed text): valor's
 * first character '1' on, '0' off. 1; -99 for a null valor or another
 * first character. */
int KORAX_CHAMADA VX693_regEnterFinal(const char* valor);

/* Sets TABULACAO to valor (an empty text is accepted). 1; -99 for a null
 * valor, or a text the file cannot hold as a value (a control byte such as
 * a line break, or the form of a section header "[...]"). */
int KORAX_CHAMADA VX693_regTabulacao(const char* valor);

/* ---- Functions that do nothing here but log their call (none looks for
 * a printer or waits on its own) ---- */

/* Always 0 (it looks like a failure, but nothing is configured); neither
 * argument is read, both are logged. */
int KORAX_CHAMADA VX693_iConfigurarGuilhotina(int modo, int linhas);
/* Always 0; valor is logged (cut to 32 characters below LOG 3). */
int KORAX_CHAMADA VX693_regLinhasGuilhotina(const char* valor);
/* Always 1; valor is neither read nor written (only its address is
 * logged). */
int KORAX_CHAMADA VX693_regModoGaveta(const char* valor);
/* Always 0; valor is neither read nor written (only its address is
 * logged). */
int KORAX_CHAMADA VX693_regPortaComunicacao(const char* valor);
/* Always 0; the speed is not set. */
int KORAX_CHAMADA VX693_regVelocidade(const char* valor);
/* Always 1; nothing is printed (the log's record says "Função não
 * implementada!"). The six texts are logged, not read. */
int KORAX_CHAMADA VX693_iImprimeCheque(const char* texto1, const char* texto2, const char* texto3,
                                       const char* texto4, const char* texto5, const char* texto6);
/* Always 1; nothing is read and nothing is written into buffer. */
int KORAX_CHAMADA VX693_Ler_CMC7(const char* buffer);
/* Always 1; nothing is printed. */
int KORAX_CHAMADA VX693_Autenticar_Doc(const char* texto);

/* Stops the periodic check of the printer's link for the rest of the
 * process (the printer then reads as ready between calls). Takes no lock
 * and writes no log record. */
void KORAX_CHAMADA VX693_vx693DLL(void);

/* ---- Network printers ----
 * The host's list of network devices lives for the process and is never
 * saved; entries are numbered from 1. Choosing a network printer does not
 * look for one: it connects to the address given. A printer connected to
 * before in this process (the same address and port) is made current again
 * without a new connection, after up to 10 s for the printer left to take
 * its rows, and is identified again when it had reported no model name;
 * VX693_setIP_Porta and VX693_Set_DispositivoPorNome then answer 1 even
 * when it does not answer. A new address
 * waits for the connection (5 s) and the identification (17.5 s). */

/* Appends an empty device to the list and chooses it. Returns its index
 * (1 for the first), not a code. Waits: none of its own. */
int KORAX_CHAMADA VX693_Criar_NovoDispositivo(void);

/* Gives the chosen network device its address and connects to it.
 *   enderecoPorta  "a.b.c.d" (port 6000) or "a.b.c.d:port": a dotted IPv4
 *                  address, no host names; split at the last ':'; the port
 *                  is decimal digits and nothing else, 1 to 65535
 *                  ("127.0.0.1:9100abc", ":+9100" and ": 9100" are -99);
 *                  an address of another form ("localhost", " 127.0.0.1",
 *                  "") is no error but is never connected to (0)
 * 1 when connected (or made current again, see above); 0 when no network
 * device is chosen (neither by VX693_Criar_NovoDispositivo or
 * VX693_Set_Dispositivo nor as the current printer) or the connection
 * failed; -99 for a null text or a port of another form, whether or not a
 * device is chosen. */
int KORAX_CHAMADA VX693_setIP_Porta(const char* enderecoPorta);

/* Chooses a printer: 0 the local printer (serial port), 1..N a device of
 * the list. 1 when that printer answered with its model name; 0 for an
 * index below 0 or above the list's size, or when it did not answer.
 * Index 0 looks for a printer (the local one); 1..N waits as above. */
int KORAX_CHAMADA VX693_Set_Dispositivo(int indice);

/* Chooses a network printer of "CONVERSOR.ini" ([IMPRESSORA_REDE_1] to
 * [IMPRESSORA_REDE_8]) by its ENDERECO_IP, or its NOME or MACHINE_ADDRESS
 * (ignoring letter case). 1 when found and
 * connected; 0 when not found, not connected, or nome is null. */
int KORAX_CHAMADA VX693_Set_DispositivoPorNome(const char* nome);

/* Does nothing, reads nothing, takes no lock, waits for nothing. */
void KORAX_CHAMADA SetType(void);

#ifdef __cplusplus
}
#endif

#endif
