/*
 * Implements FakeClass::Open. Unless openFails is set, it logs 'open NODE' and returns a channel
 * that logs each write, read and its own close into the owner's events, trims writes by
 * writeLimit, and hands out the scripted replies one per read.
 */
#include "tests/kx_mopra/FakeBoard.hpp"

#include <cstring>

namespace kx_mopra::testing {
namespace {

class FakeChannel final : public platform::usbprint::Channel {
 public:
  explicit FakeChannel(FakeClass& owner) : owner_(owner) {}
  ~FakeChannel() override { owner_.events.push_back("close"); }

  long Write(const void* data, std::size_t size) override {
    // -1 fails every write; -2 or any other negative value writes all bytes; a value of 0 or more
    // caps each write.
    if (owner_.writeLimit == -1) return -1;
    std::size_t n = size;
    if (owner_.writeLimit >= 0 && static_cast<std::size_t>(owner_.writeLimit) < n)
      n = static_cast<std::size_t>(owner_.writeLimit);
    owner_.events.push_back("write " + std::string(static_cast<const char*>(data), n));
    return static_cast<long>(n);
  }

  long Read(void* data, std::size_t size, int) override {
    owner_.events.push_back("read");
    if (owner_.replies.empty()) return 0;
    FakeClass::Reply reply = owner_.replies.front();
    owner_.replies.pop_front();
    if (reply.result <= 0) return reply.result;
    const std::size_t n = std::min(size, reply.bytes.size());
    std::memcpy(data, reply.bytes.data(), n);
    return static_cast<long>(n);
  }

 private:
  FakeClass& owner_;
};

}  // namespace

std::unique_ptr<platform::usbprint::Channel> FakeClass::Open(const std::string& node) {
  if (openFails) return nullptr;
  events.push_back("open " + node);
  return std::make_unique<FakeChannel>(*this);
}

}  // namespace kx_mopra::testing
