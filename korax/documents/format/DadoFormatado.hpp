// Registration numbers, dates, times and serial numbers that fiscal XML
// carries as bare digits, with their display forms. A value whose length is
// not the one its kind expects is shown unchanged; the characters are not
// checked.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

class DadoFormatado {
public:
    explicit DadoFormatado(std::string valor) : valor_(std::move(valor)) {}
    virtual ~DadoFormatado() = default;

    [[nodiscard]] virtual std::string Formatar() const = 0;
    [[nodiscard]] const std::string& Valor() const { return valor_; }

protected:
    DadoFormatado(const DadoFormatado&) = default;
    DadoFormatado& operator=(const DadoFormatado&) = default;

    // The value cut at the given lengths with the given separators between
    // the pieces, when it has exactly the sum of the lengths.
    [[nodiscard]] std::string Agrupar(std::initializer_list<int> tamanhos, const char* separadores) const;

private:
    std::string valor_;
};

// XX.XXX.XXX/XXXX-XX
class CNPJ : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

// XXX.XXX.XXX-XX
class CPF : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

// YYYYMMDD shown as DD/MM/YYYY
class Data : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

// HHMMSS shown as HH:MM:SS
class Horario : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

// The municipal registration, any length: a "." before every group of
// three characters counted from the right, none in front (X.XXX.XXX).
class IM : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

// NNNNN-NNN
class CEP : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

namespace Palvo::SAT {

// The SAT device's serial number, XXX.XXX.XXX
class NumeroSerie : public DadoFormatado {
public:
    using DadoFormatado::DadoFormatado;
    [[nodiscard]] std::string Formatar() const override;
};

}  // namespace Palvo::SAT
