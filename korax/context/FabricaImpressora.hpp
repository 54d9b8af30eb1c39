// How the library context builds its printer objects.
//
// Detection and the network connection ask the factory for a printer of a
// model type; tests hand the context a factory of their own. The built-in
// factory builds the virtual printers of the models on the raster thread.
#pragma once

#include <memory>
#include <string>

#include "korax/printer/Driver.hpp"
#include "korax/printer/models/EnderecoRede.hpp"
#include "korax/printer/models/ModelTables.hpp"

namespace Palvo::Printer {
class TickThread;
}

namespace PALVO_KORAX {

class FabricaImpressora {
public:
    virtual ~FabricaImpressora() = default;
    // A local printer of the model type on the port (types 1 and 5: VX462,
    // 2: VX693, 3: VX478); with `sondar` it looks for the printer on the
    // other serial ports too. Null for a type without a printer object.
    [[nodiscard]] virtual std::unique_ptr<Palvo::Printer::Driver> CriarLocal(int tipo, const std::string& porta,
                                                               Palvo::Printer::TickThread* thread, bool sondar) = 0;
    // The network VX693 at the address; it connects and identifies itself.
    [[nodiscard]] virtual std::unique_ptr<Palvo::Printer::Driver> CriarRede(Palvo::Printer::TickThread* thread,
                                                              const Palvo::Printer::EnderecoRede& endereco) = 0;
};

// The factory of the printer models; its serial printers ask with the given
// query settings (the models' own unless a test makes them patient), and
// every printer it builds runs on the clock (null: the system clock; a
// test's must outlive the printers).
[[nodiscard]] std::unique_ptr<FabricaImpressora> CriarFabricaPadrao(
    const Palvo::Printer::QuerySettings& consultasSeriais = Palvo::Printer::kSerialQueries,
    Palvo::Printer::Clock* relogio = nullptr);

}  // namespace PALVO_KORAX
