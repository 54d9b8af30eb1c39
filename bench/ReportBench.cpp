// Row 6: `VendasCPFCNPJ` of libjov.so, loaded as a host loads it, over a
// month of 100,000 sales on the PostgreSQL server of scripts/postgres.sh
// ($KX_PG_*), against the bare fetch of the same rows through unixODBC: the
// report's own PostgreSQL statement with the same parameters, every column
// of every row read with SQLGetData.
//
//   kx_bench_report [LIBRARY]
//
// The shop is the test schema with its small shop; March 2026 of branch
// 0001 gets 100,000 sales of two items each, by 50,000 customers (every
// fiftieth sale cancelled). The library reads a registry file with the
// connection string stored enciphered, the cipher and EAD key files, and
// signs through whatever libsign_bema.so the loader finds (the stand-in of
// the tests when bench.sh puts it on LD_LIBRARY_PATH).
//
// Prints "name value" lines: report_ms and fetch_ms (medians of five runs
// of each, side by side, after one of each that connects), rows (the
// customers fetched), file_bytes and signed (1 when the file carries a
// signature line); "unavailable why" without a server.
//
//   [KX_BENCH_NFCE=DOCUMENTS] kx_bench_report registro [LIBRARY]
//
// The RegistroPaf row: the registration file of the restaurant of the tests
// (registro_dados.sql) whose March 2026 gets DOCUMENTS (1,000,000 unless
// set) NFC-e documents of two items each (every hundredth in
// contingency, so its items are J2 records), against the bare fetch of the
// report's statements (A2, E2, S2, S3, J1, J2) with the same parameters,
// each result read whole by the driver as a plain SELECT is. Prints
// report_ms and fetch_ms (medians of three runs after one of each), j1 (the
// J1 records written), file_bytes, signed, and peak_mb and base_mb: the
// process's peak resident memory during the report runs (VmHWM, reset
// before them; the bare fetches, which hold whole results in the driver,
// run after them) and its resident memory before them.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchFolder.hpp"
#include "bench/Measures.hpp"
#include "jov/configuration/ChaveCifraArquivo.hpp"
#include "jov/reports/SqlRegistroPaf.hpp"
#include "jov/reports/SqlRelatorios.hpp"
#include "platform/data/SqlText.hpp"
#include "tests/jov/BancoTeste.hpp"

namespace {

using kx_bench::Median;

constexpr int kRuns = 5;
constexpr const char* kBranch = "0001";
constexpr const char* kMonth = "03/2026";
constexpr const char* kEveryCustomer = "T";

// A month of a busy shop whose customers give their tax number: sale n of
// register 101 + n % 10 is customer n % 50,000's.
constexpr std::string_view kSales =
    "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS)\n"
    "SELECT '0001', CAST(101 + n % 10 AS VARCHAR), LPAD(CAST(n / 10 AS VARCHAR), 6, '0'),\n"
    "       TIMESTAMP '2026-03-01 08:00:00' + (n % 31) * INTERVAL '1 day' + (n % 600) * INTERVAL '1 minute',\n"
    "       CASE WHEN n % 50 = 49 THEN 'C' ELSE 'O' END,\n"
    "       CAST(10000000000 + (n % 50000) * 7919 AS VARCHAR)\n"
    "FROM generate_series(0, 99999) AS n;\n"
    "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND, VRDESITVEND, VRACRITVEND)\n"
    "SELECT V.CDFILIAL, V.CDCAIXA, V.NRSEQVENDA, 1 + i * 0.5, 3.35 + i, CASE WHEN i = 0 THEN 0.10 END,\n"
    "       CASE WHEN i = 1 THEN 0.05 END\n"
    "FROM VENDA V CROSS JOIN generate_series(0, 1) AS i\n"
    "WHERE V.DTENTRVENDA >= TIMESTAMP '2026-03-01 00:00:00';\n"
    "ANALYZE VENDA;\n"
    "ANALYZE ITEMVENDA";

using Export7 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*);

template <class Work>
double MilliSeconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteOwnerOnly(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (::chmod(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot protect " + path.string());
}

// A million NFC-e documents of branch 0007 in March 2026, sold at ten
// registers (100 to 109) of their own: document n on day 1 + n % 9; its
// access key holds its number and the emission kind, 9 for every
// hundredth; two items each, with their tax in contingency.
constexpr std::string_view kNfce =
    "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS, IDTPEMISVEND,\n"
    "                   NRACESSONFCE, NRNOTAFISCALCE, DTEMISSAONFCE)\n"
    "SELECT '0007', '1' || LPAD(CAST(n % 10 AS VARCHAR), 2, '0'), LPAD(CAST(n / 10 AS VARCHAR), 6, '0'), D, 'O',\n"
    "       CASE WHEN n % 3 = 0 THEN CAST(10000000000 + n AS VARCHAR) END, 'N',\n"
    "       '3526034567890100012365001' || LPAD(CAST(n AS VARCHAR), 9, '0') ||\n"
    "         CASE WHEN n % 100 = 99 THEN '9' ELSE '1' END || LPAD(CAST(n % 100000000 AS VARCHAR), 8, '0') || '7',\n"
    "       CAST(n AS VARCHAR), D\n"
    "FROM (SELECT n, TIMESTAMP '2026-03-01 06:00:00' + (n % 9) * INTERVAL '1 day' + (n % 960) * INTERVAL '1 minute' AS D\n"
    "      FROM generate_series(0, 999999) AS n) G;\n"
    "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND,\n"
    "                       VRUNITVENDCL, VRDESITVEND, VRACRITVEND)\n"
    "SELECT V.CDFILIAL, V.CDCAIXA, V.NRSEQVENDA, LPAD(CAST(i AS VARCHAR), 3, '0'),\n"
    "       CASE WHEN i = 1 THEN '1001' ELSE '1002' END, 1 + i, 4.50 + i, NULL, CASE WHEN i = 1 THEN 0.10 END, NULL\n"
    "FROM VENDA V CROSS JOIN generate_series(1, 2) AS i WHERE V.CDCAIXA LIKE '1__';\n"
    "INSERT INTO ITVENDAIMPOS\n"
    "SELECT I.CDFILIAL, I.CDCAIXA, I.NRSEQVENDA, I.NRSEQUITVEND, 'ICM', 18.00\n"
    "FROM ITEMVENDA I JOIN VENDA V ON V.CDFILIAL = I.CDFILIAL AND V.CDCAIXA = I.CDCAIXA AND V.NRSEQVENDA = I.NRSEQVENDA\n"
    "WHERE V.CDCAIXA LIKE '1__' AND SUBSTR(V.NRACESSONFCE, 35, 1) = '9';\n"
    "ANALYZE VENDA;\n"
    "ANALYZE ITEMVENDA;\n"
    "ANALYZE ITVENDAIMPOS";

// kNfce for another number of documents.
std::string NfceSql(long documents)
{
    std::string sql(kNfce);
    const std::string_view series = "generate_series(0, 999999)";
    sql.replace(sql.find(series), series.size(), "generate_series(0, " + std::to_string(documents - 1) + ")");
    return sql;
}

// A line of /proc/self/status in MiB ("VmHWM", "VmRSS").
double StatusMb(std::string_view name)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() && line[name.size()] == ':')
            return std::strtod(line.c_str() + name.size() + 1, nullptr) / 1024.0;
    return -1;
}

// The bare fetch: one connection of its own, the statement run as a program
// would run it through unixODBC, each value read as text.
class BareFetch {
public:
    // Values by parameter name, as texts.
    BareFetch(const std::string& connection, std::string_view statement,
              const std::vector<std::pair<std::string, std::string>>& values)
        : BareFetch(connection)
    {
        Prepare(statement, values);
    }

    explicit BareFetch(const std::string& connection)
    {
        Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), "SQLAllocHandle(ENV)");
        Check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              "SQLSetEnvAttr");
        Check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), "SQLAllocHandle(DBC)");
        Check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection.c_str())),
                               SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              "SQLDriverConnect");
        connected_ = true;
        Prepare(jov::sql::kVendaCPFCNPJ_POSTGRESQL,
                {{"P_MESANO", kMonth}, {"P_CDFILIAL", kBranch}, {"P_NRINSCRCONS", kEveryCustomer},
                 {"P_TNRINSCRCONS", kEveryCustomer}});
    }

    void Prepare(std::string_view statement, const std::vector<std::pair<std::string, std::string>>& values)
    {
        const platform::data::ParsedSql sql = platform::data::ParseSql(std::string(statement));
        text_ = sql.text;
        values_.clear();
        for (const std::string& name : sql.names) {
            const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
            if (value == values.end())
                throw std::runtime_error("no value for " + name);
            values_.push_back(value->second);
        }
    }
    BareFetch(const BareFetch&) = delete;
    BareFetch& operator=(const BareFetch&) = delete;
    ~BareFetch()
    {
        if (connected_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    // The rows of one run.
    std::size_t Run()
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), "SQLAllocHandle(STMT)");
        std::size_t rows = 0;
        try {
            std::vector<SQLLEN> lengths(values_.size(), SQL_NTS);
            for (std::size_t i = 0; i < values_.size(); ++i)
                Check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                       SQL_VARCHAR, values_[i].size(), 0,
                                       const_cast<char*>(values_[i].c_str()), 0, &lengths[i]),
                      "SQLBindParameter", stmt);
            Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text_.data()), SQL_NTS), "SQLExecDirect", stmt);
            SQLSMALLINT columns = 0;
            Check(SQLNumResultCols(stmt, &columns), "SQLNumResultCols", stmt);
            char value[64];
            SQLLEN length = 0;
            for (SQLRETURN r; (r = SQLFetch(stmt)) != SQL_NO_DATA; ++rows) {
                Check(r, "SQLFetch", stmt);
                for (SQLUSMALLINT c = 1; c <= columns; ++c)
                    Check(SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value, &length), "SQLGetData", stmt);
            }
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }

private:
    static void Check(SQLRETURN r, const char* what, SQLHSTMT stmt = SQL_NULL_HSTMT)
    {
        if (SQL_SUCCEEDED(r))
            return;
        SQLCHAR state[6] = "", message[512] = "";
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (stmt != SQL_NULL_HSTMT)
            SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof message, &length);
        throw std::runtime_error(std::string(what) + " failed: " + reinterpret_cast<char*>(state) + " " +
                                 reinterpret_cast<char*>(message));
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::string text_;
    std::vector<std::string> values_;
};

// The installation the library reads, in the folder: a registry file with
// the shop's connection string stored enciphered, the cipher and EAD key
// files, and the variables that name them.
void Install(const std::filesystem::path& dir, jov::teste::BancoTeste& shop)
{
    const std::filesystem::path cipherKey = dir / "cipher.key";
    WriteOwnerOnly(cipherKey, Text(KX_FIXTURES_DIR "/jov/chave_teste.key"));
    WriteOwnerOnly(dir / "ead.key", std::string(256, 'c') + "\n" + std::string(256, '7') + "\n");
    const std::string stored = jov::CifrarTexto(shop.StringConexao(), jov::LerChaveCifra(cipherKey.string()));
    WriteOwnerOnly(dir / "registry.reg",
                   "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
                   "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"" + stored + "\"\n");
    setenv("JOV_REGISTRY", (dir / "registry.reg").c_str(), 1);
    setenv("JOV_KEY_FILE", cipherKey.c_str(), 1);
    setenv("JOV_EAD_KEY_FILE", (dir / "ead.key").c_str(), 1);
}

int Run(const char* library)
{
    if (!jov::teste::BancoTeste::Disponivel()) {
        std::printf("unavailable no PostgreSQL server (KX_PG_HOST is not set)\n");
        return 0;
    }
    jov::teste::BancoTeste shop;
    shop.Executar(kSales);

    kx_bench::BenchFolder folder("report");
    const std::filesystem::path& dir = folder.Path();
    Install(dir, shop);

    // Loaded once and kept, as a host keeps it: its connection stays open.
    void* jov = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (jov == nullptr)
        throw std::runtime_error(dlerror());
    const auto vendas = reinterpret_cast<Export7>(dlsym(jov, "VendasCPFCNPJ"));
    if (vendas == nullptr)
        throw std::runtime_error("the library lacks VendasCPFCNPJ");
    const std::string reports = (dir / "relatorios").string() + "/";
    auto report = [&] {
        if (vendas(kBranch, kEveryCustomer, kMonth, "Bench Pdv", "1.0", reports.c_str(), "Z.txt") != 0)
            throw std::runtime_error("VendasCPFCNPJ returned -1");
    };
    BareFetch bare(shop.StringConexao());
    std::size_t rows = 0;
    auto fetch = [&] { rows = bare.Run(); };

    report();  // connects
    fetch();
    std::vector<double> reportMs, fetchMs;
    for (int i = 0; i < kRuns; ++i) {
        reportMs.push_back(MilliSeconds(report));
        fetchMs.push_back(MilliSeconds(fetch));
    }
    // The file holds Z1, Z2, Z3, a Z4 per customer and Z9 (and a signature
    // line when the library signed it).
    const std::string file = Text(dir / "relatorios" / "Z.txt");
    const std::size_t records = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n'));
    if (records != rows + 4 && records != rows + 5) {
        std::printf("unavailable the file holds %zu lines for %zu customers\n", records, rows);
        return 0;
    }
    std::printf("report_ms %.3f\nfetch_ms %.3f\nrows %zu\nfile_bytes %zu\nsigned %d\n", Median(reportMs), Median(fetchMs),
                rows, file.size(), records == rows + 5 ? 1 : 0);
    return 0;
}

using Export6 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*);

int RunRegistro(const char* library, long documents)
{
    if (!jov::teste::BancoTeste::Disponivel()) {
        std::printf("unavailable no PostgreSQL server (KX_PG_HOST is not set)\n");
        return 0;
    }
    jov::teste::BancoTeste shop({"schema.sql", "precos_esquema.sql", "registro_esquema.sql", "registro_dados.sql"});
    shop.Executar(NfceSql(documents));

    kx_bench::BenchFolder folder("registro");
    const std::filesystem::path& dir = folder.Path();
    Install(dir, shop);

    void* jov = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (jov == nullptr)
        throw std::runtime_error(dlerror());
    const auto registro = reinterpret_cast<Export6>(dlsym(jov, "RegistroPaf"));
    if (registro == nullptr)
        throw std::runtime_error("the library lacks RegistroPaf");
    const std::string reports = (dir / "relatorios").string() + "/";
    auto report = [&] {
        if (registro("0007", "001", "01/03/2026", "09/03/2026", reports.c_str(), "R.txt") != 0)
            throw std::runtime_error("RegistroPaf returned -1");
    };
    // The report's statements with its parameters, dates as ISO texts.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"P_CDFILIAL", "0007"},          {"P_CDCAIXA", "001"},
        {"P_DATA", "2026-03-01"},        {"P_DATAFIM", "2026-03-09"},
        {"P_DTINI", "2026-03-01"},       {"P_DTFIM", "2026-03-09"}};
    std::vector<std::unique_ptr<BareFetch>> bare;
    for (std::string_view statement : {jov::sql::kA2NFCe_POSTGRESQL, jov::sql::kProdutoBanco_POSTGRESQL,
                                       jov::sql::kS2OPEN_POSTGRESQL, jov::sql::kS3_POSTGRESQL,
                                       jov::sql::kNFCeJ1_POSTGRESQL, jov::sql::kNFCeJ2_POSTGRESQL})
        bare.push_back(std::make_unique<BareFetch>(shop.StringConexao(), statement, values));
    std::size_t rows = 0;
    auto fetch = [&] {
        rows = 0;
        for (auto& b : bare)
            rows += b->Run();
    };

    constexpr int kRegistroRuns = 3;
    report();  // connects
    const double base = StatusMb("VmRSS");
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    std::vector<double> reportMs, fetchMs;
    for (int i = 0; i < kRegistroRuns; ++i)
        reportMs.push_back(MilliSeconds(report));
    const double peak = StatusMb("VmHWM");
    fetch();
    for (int i = 0; i < kRegistroRuns; ++i)
        fetchMs.push_back(MilliSeconds(fetch));
    const std::string file = Text(dir / "relatorios" / "R.txt");
    std::size_t j1 = 0;
    for (std::size_t pos = 0; (pos = file.find("\r\nJ1", pos)) != std::string::npos; pos += 4)
        ++j1;
    std::printf("report_ms %.3f\nfetch_ms %.3f\nrows %zu\nj1 %zu\nfile_bytes %zu\nsigned %d\npeak_mb %.1f\nbase_mb %.1f\n",
                Median(reportMs), Median(fetchMs), rows, j1, file.size(),
                file.find("EADSIMULADA") != std::string::npos ? 1 : 0, peak, base);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc >= 2 && std::string_view(argv[1]) == "registro") {
            const char* set = std::getenv("KX_BENCH_NFCE");
            const long documents = set != nullptr ? std::atol(set) : 1000000;
            if (argc > 3 || documents < 1) {
                std::fprintf(stderr, "usage: [KX_BENCH_NFCE=DOCUMENTS] kx_bench_report registro [LIBRARY]\n");
                return 2;
            }
            return RunRegistro(argc == 3 ? argv[2] : KX_BENCH_JOV_LIBRARY, documents);
        }
        if (argc > 2) {
            std::fprintf(stderr, "usage: kx_bench_report [LIBRARY] | registro [LIBRARY]\n");
            return 2;
        }
        return Run(argc == 2 ? argv[1] : KX_BENCH_JOV_LIBRARY);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kx_bench_report: %s\n", e.what());
        return 1;
    }
}
