// The host's time zone named as the C library finds it, from $TZ, $TZDIR
// and the zone files, against the zone files of the system (tzdata) and
// copies and links of them in a folder of the test's own; a text the C
// library reads as no zone gives none.
#include "platform/component/HostTimeZone.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::component {
namespace {

namespace fs = std::filesystem;

constexpr const char* kZonas = "/usr/share/zoneinfo/";

class HostTimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(kZonas) + "America/Sao_Paulo")) GTEST_SKIP() << "no zone files (tzdata)";
    pasta_ = fs::temp_directory_path() / ("kx_fuso_" + std::to_string(::getpid()));
    fs::remove_all(pasta_);
    fs::create_directories(pasta_ / "etc");
  }
  void TearDown() override {
    std::error_code ignorado;
    fs::remove_all(pasta_, ignorado);
  }
  std::string Caminho(const char* nome) const { return (pasta_ / nome).string(); }
  void Escrever(const char* nome, const std::string& texto) const {
    std::ofstream(pasta_ / nome, std::ios::binary) << texto;
  }
  fs::path pasta_;
};

TEST_F(HostTimeZoneTest, TheZoneIsNamedAsTheCLibraryFindsIt) {
  const std::string saoPaulo = std::string(kZonas) + "America/Sao_Paulo";
  // The places: a link into the zone folder, a relative one, a broken one,
  // a copy of a zone file, a file that is no zone file, files that name a
  // zone, a FIFO, and a folder of zones of the host's own ($TZDIR).
  fs::create_symlink(saoPaulo, pasta_ / "link");
  fs::create_symlink(fs::path(std::string(kZonas) + "Europe/Lisbon").lexically_relative(fs::canonical(pasta_ / "etc")),
                     pasta_ / "etc" / "relativo");
  fs::create_symlink(std::string(kZonas) + "Nowhere/Zone", pasta_ / "quebrado");
  fs::copy_file(saoPaulo, pasta_ / "copia");
  Escrever("texto", "no zone\n");
  Escrever("v1", std::string("TZif\0", 5) + std::string(40, '\0') + "\n<-03>3\n");
  Escrever("nomeia", "  America/Sao_Paulo \n");
  Escrever("nomeia_outra", "America/Manaus\n");
  Escrever("vazio", "\n");
  ASSERT_EQ(::mkfifo(Caminho("fifo").c_str(), 0600), 0);
  fs::create_directories(pasta_ / "zonas");
  fs::copy_file(saoPaulo, pasta_ / "zonas" / "Loja");
  const std::string copia = Caminho("copia"), texto = Caminho("texto"), zonas = Caminho("zonas");
  const struct {
    const char* caso;
    const char* tz;           // $TZ; nullptr when it is not set
    const char* localtime;    // the zone file's name in the folder
    const char* timezone;     // the naming file's
    std::optional<std::string> zona;
    const char* tzdir = nullptr;
  } casos[] = {
      {"$TZ a zone name", "America/Sao_Paulo", "link", "nomeia", "America/Sao_Paulo"},
      {"$TZ a zone name after a colon", ":Asia/Tokyo", "link", "nomeia", "Asia/Tokyo"},
      {"$TZ a link's name: the zone it leads to", "Brazil/East", "link", "nomeia", "America/Sao_Paulo"},
      {"$TZ a path into the zone folder", "/usr/share/zoneinfo/Europe/Lisbon", "link", "nomeia", "Europe/Lisbon"},
      {"$TZ a path to a copy: its rule", copia.c_str(), "link", "nomeia", "<-03>3"},
      {"$TZ a name in the host's own zone folder: its rule", "Loja", "link", "nomeia", "<-03>3", zonas.c_str()},
      {"$TZ a POSIX rule", "<-03>3", "link", "nomeia", "<-03>3"},
      {"$TZ a POSIX rule with its transitions", "EST5EDT,M3.2.0,M11.1.0", "link", "nomeia", "EST5EDT,M3.2.0,M11.1.0"},
      {"$TZ a POSIX rule of half hours", "<+0330>-3:30", "link", "nomeia", "<+0330>-3:30"},
      {"$TZ a POSIX rule of days and times", "BRT3BRST,J300/0:30:15,59/-1", "link", "nomeia",
       "BRT3BRST,J300/0:30:15,59/-1"},
      {"$TZ empty: UTC", "", "link", "nomeia", "UTC"},
      {"$TZ a colon alone: UTC", ":", "link", "nomeia", "UTC"},
      // What the C library reads as no zone (and so as UTC), and the server
      // as one: none.
      {"$TZ a number of hours", "-03", "link", "nomeia", std::nullopt},
      {"$TZ a signed number of hours", "+03", "link", "nomeia", std::nullopt},
      {"$TZ a bare number", "3", "link", "nomeia", std::nullopt},
      {"$TZ a zone name in other letters", "america/sao_paulo", "link", "nomeia", std::nullopt},
      {"$TZ an unknown zone", "Nowhere/Zone", "link", "nomeia", std::nullopt},
      {"$TZ a name without an offset", "ABC", "link", "nomeia", std::nullopt},
      {"$TZ a name of two letters", "AB3", "link", "nomeia", std::nullopt},
      {"$TZ an offset past 24 hours", "EST50", "link", "nomeia", std::nullopt},
      {"$TZ one transition of two", "EST5EDT,M3.2.0", "link", "nomeia", std::nullopt},
      {"$TZ a thirteenth month", "EST5EDT,M13.2.0,M11.1.0", "link", "nomeia", std::nullopt},
      {"$TZ a rule with more after it", "EST5EDT,M3.2.0,M11.1.0x", "link", "nomeia", std::nullopt},
      {"$TZ a path to a file that is no zone file", texto.c_str(), "link", "nomeia", std::nullopt},
      {"a link into the zone folder", nullptr, "link", "nomeia", "America/Sao_Paulo"},
      {"a relative link", nullptr, "etc/relativo", "nomeia", "Europe/Lisbon"},
      {"a broken link: UTC", nullptr, "quebrado", "nomeia", "UTC"},
      {"a copy, named by the naming file", nullptr, "copia", "nomeia", "America/Sao_Paulo"},
      {"a copy the naming file names another zone for: its rule", nullptr, "copia", "nomeia_outra", "<-03>3"},
      {"a copy without a naming file: its rule", nullptr, "copia", "nada", "<-03>3"},
      {"a copy with an empty naming file: its rule", nullptr, "copia", "vazio", "<-03>3"},
      {"a copy with a FIFO for a naming file: its rule", nullptr, "copia", "fifo", "<-03>3"},
      {"no zone file: UTC", nullptr, "nada", "nomeia", "UTC"},
      {"a FIFO for a zone file", nullptr, "fifo", "nomeia", std::nullopt},
      {"a file that is no zone file", nullptr, "texto", "nada", std::nullopt},
      {"a zone file of version 1", nullptr, "v1", "nada", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    HostZonePlaces lugares;
    lugares.tz = c.tz;
    lugares.tzdir = c.tzdir;
    lugares.localtime = Caminho(c.localtime);
    lugares.timezone = Caminho(c.timezone);
    EXPECT_EQ(HostTimeZone(lugares), c.zona);
  }
}

}  // namespace
}  // namespace platform::component
