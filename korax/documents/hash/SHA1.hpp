// SHA-1 (FIPS 180-1), the hash that the NFC-e QR code carries.
#pragma once

#include <cstdint>

#include "korax/documents/hash/Hash.hpp"

namespace Misc {

class SHA1 final : public Hash<SHA1> {
public:
    // state_ has no initializer, so the constructor must load it before any Transform.
    SHA1() { LoadInitialState(); }
    SHA1(const SHA1&) = default;
    SHA1& operator=(const SHA1&) = default;

    [[nodiscard]] const char* Name() const override { return "SHA-1"; }
    [[nodiscard]] int DigestSize() const override { return 20; }
    // The base is cleared first, then the chaining words are reloaded; without the second step the
    // next message would continue from the previous one's words.
    void Reset() override {
        Hash::Reset();
        LoadInitialState();
    }
    void Transform(const std::uint8_t* block) override;
    [[nodiscard]] const std::uint32_t* State() const override { return state_; }

private:
    void LoadInitialState();

    std::uint32_t state_[5];
};

}  // namespace Misc
