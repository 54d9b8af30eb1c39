#include "platform/host/ClassicLocale.hpp"

namespace platform::host {

namespace {

// Made once and never freed: a thread may still be using it at exit.
[[nodiscard]] locale_t Classic() noexcept {
  static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return classic;
}

}  // namespace

ClassicLocaleScope::ClassicLocaleScope() noexcept {
  const locale_t classic = Classic();
  if (classic != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(classic);
}

ClassicLocaleScope::~ClassicLocaleScope() {
  // result dropped: fails only on a bad locale, and this one was in use
  if (previous_ != static_cast<locale_t>(nullptr)) (void)::uselocale(previous_);
}

void UseClassicLocaleInThisThread() noexcept {
  const locale_t classic = Classic();
  // result dropped: as the other: a valid locale
  if (classic != static_cast<locale_t>(nullptr)) (void)::uselocale(classic);
}

}  // namespace platform::host
