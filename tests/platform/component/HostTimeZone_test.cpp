// The host's time zone named as the C library finds it, from $TZ and the
// zone files, against the zone files of the system (tzdata) and copies and
// links of them in a folder of the test's own.
#include "platform/component/HostTimeZone.hpp"

#include <gtest/gtest.h>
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
  // The places: a link into the zone folder, a copy of a zone file, a file
  // that is no zone file, and the file that names a zone.
  fs::create_symlink(saoPaulo, pasta_ / "link");
  fs::create_symlink("../usr/share/zoneinfo/Europe/Lisbon", pasta_ / "etc" / "relativo");
  fs::copy_file(saoPaulo, pasta_ / "copia");
  Escrever("texto", "no zone\n");
  Escrever("v1", std::string("TZif\0", 5) + std::string(40, '\0') + "\n<-03>3\n");
  Escrever("nomeia", "  America/Manaus \n");
  Escrever("vazio", "\n");
  const std::string copia = Caminho("copia");
  const struct {
    const char* caso;
    const char* tz;           // $TZ; nullptr when it is not set
    const char* localtime;    // the zone file's name in the folder
    const char* timezone;     // the naming file's
    std::optional<std::string> zona;
  } casos[] = {
      {"$TZ a zone name", "America/Sao_Paulo", "link", "nomeia", "America/Sao_Paulo"},
      {"$TZ a zone name after a colon", ":Asia/Tokyo", "link", "nomeia", "Asia/Tokyo"},
      {"$TZ a path into the zone folder", "/usr/share/zoneinfo/Europe/Lisbon", "link", "nomeia", "Europe/Lisbon"},
      {"$TZ a path to a copy: its rule", copia.c_str(), "link", "nomeia", "<-03>3"},
      {"$TZ a POSIX rule", "<-03>3", "link", "nomeia", "<-03>3"},
      {"$TZ empty: UTC", "", "link", "nomeia", "UTC"},
      {"$TZ a colon alone: UTC", ":", "link", "nomeia", "UTC"},
      {"a link into the zone folder", nullptr, "link", "nomeia", "America/Sao_Paulo"},
      {"a relative link", nullptr, "etc/relativo", "nomeia", "Europe/Lisbon"},
      {"a copy, named by the naming file", nullptr, "copia", "nomeia", "America/Manaus"},
      {"a copy without a naming file: its rule", nullptr, "copia", "nada", "<-03>3"},
      {"a copy with an empty naming file: its rule", nullptr, "copia", "vazio", "<-03>3"},
      {"no zone file: UTC", nullptr, "nada", "nomeia", "UTC"},
      {"a file that is no zone file", nullptr, "texto", "nada", std::nullopt},
      {"a zone file of version 1", nullptr, "v1", "nada", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    EXPECT_EQ(HostTimeZone(c.tz, Caminho(c.localtime), Caminho(c.timezone)), c.zona);
  }
}

}  // namespace
}  // namespace platform::component
