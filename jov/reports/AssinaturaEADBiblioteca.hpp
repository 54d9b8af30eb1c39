#pragma once
// Where the signing library is looked for. The dynamic loader, asked for a
// bare name, takes an empty or relative element of LD_LIBRARY_PATH as a
// folder relative to the host's current folder, so a file planted there
// would run inside the host. The library is therefore looked up here, in
// the absolute folders of LD_LIBRARY_PATH and then in the loader's cache
// (/etc/ld.so.cache, which only the administrator writes), and loaded by
// its absolute path.

#include <string>
#include <string_view>
#include <vector>

namespace jov {

inline constexpr const char* kCacheCarregador = "/etc/ld.so.cache";

// The files named `nome` that may be the library, in the order they are to
// be tried: those of the absolute folders of `caminhoBusca` (folders
// separated by ":" or ";", as the loader reads LD_LIBRARY_PATH) that hold a
// regular file of that name, then the paths the loader's cache `cache` (its
// bytes) gives for that name. Empty and relative elements are skipped.
[[nodiscard]] std::vector<std::string> CandidatosBiblioteca(std::string_view nome, std::string_view caminhoBusca,
                                              std::string_view cache);

// The paths that the loader's cache (the bytes of an ld.so.cache of the
// "glibc-ld.so.cache1.1" format, alone or after the old "ld.so-1.7.0"
// table) gives for `nome`, in its order; only absolute ones. A cache that
// is damaged or of another format gives none.
[[nodiscard]] std::vector<std::string> CaminhosNoCache(std::string_view nome, std::string_view cache);

// The candidates of this process: its LD_LIBRARY_PATH (not in a process the
// loader runs in secure mode, which ignores it) and the system's cache.
[[nodiscard]] std::vector<std::string> CandidatosBibliotecaDoProcesso(std::string_view nome);

}  // namespace jov
