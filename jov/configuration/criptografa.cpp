/*
 * Turns stored connection-string values back into text, and text into stored values. MontarChave
 * rebuilds the key text from its scrambled form and offset, and CifraConexao hashes that text into
 * a Blowfish key. A stored value is base64-decoded and run through the chaining the header
 * describes. Apagador wipes the rebuilt key text when each call ends.
 */
#include "jov/configuration/criptografa.hpp"

#include <crypto++/blowfish.h>
#include <crypto++/misc.h>
#include <crypto++/ripemd.h>
#include <crypto++/secblock.h>

#include <array>
#include <cstdint>
#include <utility>

#include "jov/configuration/ChaveCifraArquivo.hpp"

namespace jov {

namespace {

constexpr std::string_view kAlfabeto =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kBloco = 8;

// Six-bit values of the alphabet; -1 outside it, 64 for "=".
constexpr std::array<std::int8_t, 256> kValores = [] {
  std::array<std::int8_t, 256> t{};
  // Every byte starts out invalid, so DecodificarBase64 can drop anything outside the alphabet
  // with one lookup.
  t.fill(-1);
  for (std::size_t i = 0; i < kAlfabeto.size(); ++i)
    t[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<std::int8_t>(i);
  t['='] = 64;
  return t;
}();

// Wipes a text that held a key when it goes out of scope.
struct Apagador {
  std::string& texto;
  // Runs on every exit, including when the cipher throws, so the clear key text does not outlive
  // the call.
  ~Apagador() { CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(texto.data()), texto.size()); }
};

}  // namespace

std::string MontarChave(std::string_view embaralhada, int deslocamento) {
  std::string s(embaralhada);
  const std::size_t n = s.size();
  const std::size_t metade = n / 2;
  const std::size_t inicio = (n + 1) / 2 + 1;
  // Positions counted from 1, as the rule is written; 2i-n-1 >= 1 for i >= inicio.
  for (std::size_t i = inicio; i <= n; ++i) std::swap(s[2 * i - n - 1 - 1], s[i - 1]);
  // j is unsigned, so the loop stops at 1 rather than going below zero; with n below 2 it does not
  // run at all.
  for (std::size_t j = metade; j >= 1; --j) std::swap(s[j - 1], s[2 * j - 1]);
  // The subtraction wraps modulo 256 through unsigned char.
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) - deslocamento);
  return s;
}

std::string DecodificarBase64(std::string_view texto) {
  std::string limpo;
  limpo.reserve(texto.size() + 3);
  for (char c : texto)
    if (kValores[static_cast<unsigned char>(c)] >= 0) limpo.push_back(c);
  while (limpo.size() % 4 != 0) limpo.push_back('=');

  std::string saida;
  saida.reserve(limpo.size() / 4 * 3);
  std::size_t iguais = 0;
  for (std::size_t i = 0; i < limpo.size(); i += 4) {
    std::uint32_t grupo = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int v = kValores[static_cast<unsigned char>(limpo[i + k])];
      // Each "=" adds zero bits and later removes one output byte: "TWE=" gives three bytes, the
      // last one zero, which the cut reduces to "Ma".
      if (v == 64) ++iguais;
      grupo = (grupo << 6) | static_cast<std::uint32_t>(v == 64 ? 0 : v);
    }
    saida.push_back(static_cast<char>(grupo >> 16));
    saida.push_back(static_cast<char>(grupo >> 8));
    saida.push_back(static_cast<char>(grupo));
  }
  // min keeps the cut from going below zero when the "=" outnumber the output bytes.
  saida.resize(saida.size() - std::min(iguais, saida.size()));
  return saida;
}

std::string CodificarBase64(std::string_view bytes) {
  std::string saida;
  saida.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t resto = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t grupo = 0;
    for (std::size_t k = 0; k < 3; ++k)
      grupo = (grupo << 8) | (k < resto ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      saida.push_back(k <= resto ? kAlfabeto[(grupo >> (18 - 6 * k)) & 63] : '=');
  }
  return saida;
}

struct CifraConexao::Motor {
  CryptoPP::BlowfishEncryption cifra;
  CryptoPP::BlowfishDecryption decifra;
  std::array<CryptoPP::byte, kBloco> inicial{};
};

CifraConexao::CifraConexao(std::string_view textoChave) : motor_(std::make_unique<Motor>()) {
  CryptoPP::SecByteBlock resumo(CryptoPP::RIPEMD256::DIGESTSIZE);
  CryptoPP::RIPEMD256().CalculateDigest(resumo, reinterpret_cast<const CryptoPP::byte*>(textoChave.data()),
                                        textoChave.size());
  motor_->cifra.SetKey(resumo, resumo.size());
  motor_->decifra.SetKey(resumo, resumo.size());
  // F starts as the encryption of eight 0xFF bytes. It is computed once per object and copied for
  // each call, so every value is chained from the same start.
  motor_->inicial.fill(0xFF);
  motor_->cifra.ProcessBlock(motor_->inicial.data());
}

CifraConexao::~CifraConexao() = default;

std::string CifraConexao::Cifrar(std::string_view claro) const {
  std::string saida(claro);
  auto* b = reinterpret_cast<CryptoPP::byte*>(saida.data());
  std::array<CryptoPP::byte, kBloco> f = motor_->inicial;
  const std::size_t cheios = saida.size() / kBloco * kBloco;
  for (std::size_t i = 0; i < cheios; i += kBloco) {
    for (std::size_t k = 0; k < kBloco; ++k) b[i + k] ^= f[k];
    motor_->cifra.ProcessBlock(b + i);
    for (std::size_t k = 0; k < kBloco; ++k) f[k] ^= b[i + k];
  }
  if (cheios < saida.size()) {
    motor_->cifra.ProcessBlock(f.data());
    // A tail shorter than a block is XORed with the encryption of F, so the output keeps the
    // input's length.
    for (std::size_t k = 0; cheios + k < saida.size(); ++k) b[cheios + k] ^= f[k];
  }
  return saida;
}

std::string CifraConexao::Decifrar(std::string_view cifrado) const {
  std::string saida(cifrado);
  auto* b = reinterpret_cast<CryptoPP::byte*>(saida.data());
  std::array<CryptoPP::byte, kBloco> f = motor_->inicial;
  const std::size_t cheios = saida.size() / kBloco * kBloco;
  for (std::size_t i = 0; i < cheios; i += kBloco) {
    std::array<CryptoPP::byte, kBloco> c;
    std::copy_n(b + i, kBloco, c.begin());
    // The enciphered block is saved first, because F is updated with it after the block is
    // deciphered in place.
    motor_->decifra.ProcessBlock(b + i);
    for (std::size_t k = 0; k < kBloco; ++k) {
      b[i + k] ^= f[k];
      f[k] ^= c[k];
    }
  }
  if (cheios < saida.size()) {
    // The tail uses encryption, not decryption, because it is a XOR with a keystream, which the
    // same XOR undoes.
    motor_->cifra.ProcessBlock(f.data());
    for (std::size_t k = 0; cheios + k < saida.size(); ++k) b[cheios + k] ^= f[k];
  }
  return saida;
}

std::string DecifrarTexto(std::string_view armazenado, const ChaveCifra& chave) {
  // An empty value yields "" without building a key.
  if (armazenado.empty()) return {};
  std::string texto = MontarChave(chave.embaralhada, chave.deslocamento);
  Apagador apaga{texto};
  return CifraConexao(texto).Decifrar(DecodificarBase64(armazenado));
}

std::string CifrarTexto(std::string_view claro, const ChaveCifra& chave) {
  std::string texto = MontarChave(chave.embaralhada, chave.deslocamento);
  Apagador apaga{texto};
  return CodificarBase64(CifraConexao(texto).Cifrar(claro));
}

std::string DecifrarTexto(std::string_view armazenado) {
  if (armazenado.empty()) return {};
  // The key file is read again for each non-empty value, and its error propagates to the caller.
  return DecifrarTexto(armazenado, LerChaveCifra());
}

}  // namespace jov
