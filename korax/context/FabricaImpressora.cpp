/*
 * Builds the printer objects the library context asks for: a local printer of one model type on a
 * port, or the network printer at an address. Only the built-in factory is defined here; it stays
 * private and is handed out as a FabricaImpressora through CriarFabricaPadrao. It keeps its own
 * copy of the query settings and the clock pointer, passes both to each local printer it builds,
 * and passes the clock alone to the network printer.
 */
#include "korax/context/FabricaImpressora.hpp"

#include "korax/context/TipoModelo.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"

namespace PALVO_KORAX {

namespace {

class FabricaModelos final : public FabricaImpressora {
public:
    FabricaModelos(const Palvo::Printer::QuerySettings& consultas, Palvo::Printer::Clock* relogio)
        : consultas(consultas), relogio(relogio)
    {
    }

    [[nodiscard]] std::unique_ptr<Palvo::Printer::Driver> CriarLocal(int tipo, const std::string& porta,
                                                       Palvo::Printer::TickThread* thread, bool sondar) override
    {
        using namespace Palvo::Printer;
        switch (tipo) {
        case TipoVX462:
        case TipoVX4780:
            return std::make_unique<VirtualPrinter<VX462>>(porta.c_str(), thread, sondar, consultas, relogio);
        case TipoVX693:
            return std::make_unique<VirtualPrinter<VX693>>(porta.c_str(), thread, sondar, consultas, relogio);
        case TipoVX478:
            return std::make_unique<VirtualPrinter<VX478>>(porta.c_str(), thread, sondar, consultas, relogio);
        // Types 1 and 5 share the VX462 object; any other type, such as 0, 4 or 6, gives null.
        default:
            return nullptr;
        }
    }

    [[nodiscard]] std::unique_ptr<Palvo::Printer::Driver> CriarRede(Palvo::Printer::TickThread* thread,
                                                      const Palvo::Printer::EnderecoRede& endereco) override
    {
        // The network printer is always a VX693 and takes no query settings.
        return std::make_unique<Palvo::Printer::VirtualPrinter<Palvo::Printer::VX693>>(thread, endereco, relogio);
    }

private:
    const Palvo::Printer::QuerySettings consultas;
    Palvo::Printer::Clock* const relogio;
};

}  // namespace

std::unique_ptr<FabricaImpressora> CriarFabricaPadrao(const Palvo::Printer::QuerySettings& consultasSeriais,
                                                      Palvo::Printer::Clock* relogio)
{
    return std::make_unique<FabricaModelos>(consultasSeriais, relogio);
}

}  // namespace PALVO_KORAX
