#pragma once
// The C library's locale of the calling thread set to the classic one for a
// scope, whatever the host made the process's locale (setlocale with a
// comma as the decimal mark, translated system messages, other character
// classes).
//
// Every locale-dependent call of the C library made on the thread in the
// scope (printf-family number formats, strtod, character classes, the
// decimal mark a database driver converts numbers with) then behaves as
// in the "C" locale, and the thread's own locale is put back at its end, so
// the host's threads see theirs again. It does not reach C++ streams, whose
// locale is the C++ global one at their construction: the libraries' streams
// are given the classic locale where they are made.

#include <locale.h>

namespace platform::host {

class ClassicLocaleScope {
 public:
  ClassicLocaleScope() noexcept;
  ~ClassicLocaleScope();
  ClassicLocaleScope(const ClassicLocaleScope&) = delete;
  ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

 private:
  locale_t previous_ = nullptr;  // null: nothing to put back
};

// The thread's C library locale set to the classic one for the rest of its
// life: for a thread the library starts.
void UseClassicLocaleInThisThread() noexcept;

}  // namespace platform::host
