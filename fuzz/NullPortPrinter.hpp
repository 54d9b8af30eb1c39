#pragma once
// The VX693 model without a port: its paper and resolution tables, properties and Esc/POS
// command set, but every write fails at once (an EscPOS driver without a
// port writes nothing) and no status is asked. An engine over it renders and
// sends its rows as it would to a printer, without a device and without
// waiting for one.

#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/models/ModelTables.hpp"

namespace fuzz {

class NullPortPrinter : public EscPOSPrinter::EscPOS {
public:
    NullPortPrinter()
        : EscPOS(Palvo::Printer::ModelFiguresOf(Palvo::Printer::Model::VX693),
                 Palvo::Printer::ModelProperties(Palvo::Printer::Model::VX693)) {}
    const char* GetModelName() const override { return "VX693"; }
};

}  // namespace fuzz
