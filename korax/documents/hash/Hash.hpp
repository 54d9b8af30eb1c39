// A block hash: buffers input into 64-byte blocks and hands every full block
// to the concrete hash T (CRTP), which supplies the compression function,
// the initial state and the digest size.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "korax/base/Texto.hpp"

namespace Misc {

template <class T>
class Hash {
public:
    static constexpr unsigned BlockSize = 64;

    virtual ~Hash() { Clear(); }

    [[nodiscard]] virtual const char* Name() const = 0;

    virtual void Update(const void* data, unsigned length) {
        auto* input = static_cast<const std::uint8_t*>(data);
        unsigned fill = static_cast<unsigned>(count_ % BlockSize);
        count_ += length;
        if (fill != 0 && length >= BlockSize - fill) {
            const unsigned take = BlockSize - fill;
            std::memcpy(buffer_ + fill, input, take);
            Transform(buffer_);
            input += take;
            length -= take;
            fill = 0;
        }
        // Whole blocks are hashed in place; only a partial block is copied.
        if (fill == 0) {
            for (; length >= BlockSize; input += BlockSize, length -= BlockSize) Transform(input);
        }
        if (length) std::memcpy(buffer_ + fill, input, length);
    }

    [[nodiscard]] virtual int DigestSize() const = 0;
    virtual void Reset() { Clear(); }
    virtual void Transform(const std::uint8_t* block) = 0;
    [[nodiscard]] virtual const std::uint32_t* State() const = 0;

    // The digest of everything hashed so far, computed on a copy so that
    // this object can take more data: 0x80, zeros up to 56 modulo 64, the
    // message length in bits (64 bits, big-endian), then the state words
    // big-endian, cut to DigestSize bytes.
    [[nodiscard]] std::string Digest() const {
        T copy(static_cast<const T&>(*this));
        const std::uint64_t bits = copy.count_ * 8;
        static constexpr std::uint8_t pad[BlockSize] = {0x80};
        const unsigned fill = static_cast<unsigned>(copy.count_ % BlockSize);
        copy.Update(pad, fill < 56 ? 56 - fill : BlockSize + 56 - fill);
        std::uint8_t length[8];
        for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        copy.Update(length, sizeof length);
        std::string digest;
        const std::uint32_t* state = copy.State();
        for (int i = 0; i < copy.DigestSize(); ++i)
            digest += static_cast<char>(state[i / 4] >> (24 - 8 * (i % 4)));
        return digest;
    }

    // Digest as lower-case hexadecimal.
    [[nodiscard]] std::string HexDigest() const { return TextoHexadecimal(Digest()); }

protected:
    Hash() = default;
    Hash(const Hash&) = default;
    Hash& operator=(const Hash&) = default;

private:
    // The buffer may hold secret bytes (the NFC-e security code): the writes
    // go through a volatile pointer so that they are not dropped as dead
    // stores when the object is about to end.
    void Clear() {
        volatile std::uint8_t* byte = buffer_;
        for (std::size_t i = 0; i < sizeof buffer_; ++i) byte[i] = 0;
        count_ = 0;
    }

    std::uint8_t buffer_[128] = {};
    // Bytes hashed so far. Kept in 64 bits so that the length in the
    // padding is right for every input size.
    std::uint64_t count_ = 0;
};

}  // namespace Misc
