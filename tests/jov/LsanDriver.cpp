// The PostgreSQL ODBC driver that the tests connect through keeps a few
// bytes per connection it never frees; that is the driver's, not ours, so
// the leak checker leaves allocations made inside it alone.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:psqlodbca.so\nleak:psqlodbcw.so\n";
}
