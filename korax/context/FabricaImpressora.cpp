#include "korax/context/FabricaImpressora.hpp"

#include "korax/context/TipoModelo.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"

namespace PALVO_KORAX {

namespace {

class FabricaModelos final : public FabricaImpressora {
public:
    explicit FabricaModelos(const Palvo::Printer::QuerySettings& consultas) : consultas(consultas) {}

    std::unique_ptr<Palvo::Printer::Driver> CriarLocal(int tipo, const std::string& porta,
                                                       Palvo::Printer::TickThread* thread, bool sondar) override
    {
        using namespace Palvo::Printer;
        switch (tipo) {
        case TipoVX462:
        case TipoVX4780:
            return std::make_unique<VirtualPrinter<VX462>>(porta.c_str(), thread, sondar, consultas);
        case TipoVX693:
            return std::make_unique<VirtualPrinter<VX693>>(porta.c_str(), thread, sondar, consultas);
        case TipoVX478:
            return std::make_unique<VirtualPrinter<VX478>>(porta.c_str(), thread, sondar, consultas);
        default:
            return nullptr;
        }
    }

    std::unique_ptr<Palvo::Printer::Driver> CriarRede(Palvo::Printer::TickThread* thread,
                                                      const Palvo::Printer::EnderecoRede& endereco) override
    {
        return std::make_unique<Palvo::Printer::VirtualPrinter<Palvo::Printer::VX693>>(thread, endereco);
    }

private:
    const Palvo::Printer::QuerySettings consultas;
};

}  // namespace

std::unique_ptr<FabricaImpressora> CriarFabricaPadrao(const Palvo::Printer::QuerySettings& consultasSeriais)
{
    return std::make_unique<FabricaModelos>(consultasSeriais);
}

}  // namespace PALVO_KORAX
