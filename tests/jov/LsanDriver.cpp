// The PostgreSQL ODBC driver that the tests connect through keeps a few
// bytes per connection it never frees; that is the driver's, not ours, so
// the leak checker leaves allocations made inside it alone. Under a host's
// locale other than "C" the driver also switches the process's LC_NUMERIC
// with setlocale around its number conversions, and the C library keeps
// the name it builds for the mixed locale (made in __argz_add_sep, called
// from frames of the driver the checker cannot name).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:psqlodbca.so\nleak:psqlodbcw.so\nleak:__argz_add_sep\n";
}
