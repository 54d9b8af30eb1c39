// The library-wide objects of libkorax.so, in the order in which loading
// builds them; unloading destroys them in reverse, so the session ends
// before the device list goes.
#include "korax/api/exports/Exportacao.hpp"

#include <algorithm>
#include <cstring>

namespace PALVO_KORAX {

std::vector<DispositivoRede> ListaDispositivos;
int IndiceDispositivo = -1;
ContextoBiblioteca Contexto;

void CopiarParaSaida(char* saida, const std::string& texto)
{
    const std::size_t tamanho = std::min<std::size_t>(texto.size(), KORAX_TAMANHO_SAIDA - 1);
    std::memcpy(saida, texto.data(), tamanho);
    saida[tamanho] = '\0';
}

}  // namespace PALVO_KORAX
