#pragma once
// Configuration names: the two registry key paths and the value names that
// the library reads (under HKEY_LOCAL_MACHINE). The maker's other programs
// on the machine share the key, so these texts must stay as they are.

#include <string_view>

namespace jov::TResStr {

inline constexpr std::string_view ChaveWebSrv = "Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv";
inline constexpr std::string_view ChaveSistemas = "Software\\KALVORI\\Sistemas Integrados Kalvori";

inline constexpr std::string_view StringConex = "StringConex";
inline constexpr std::string_view DBOwner = "DBOwner";
inline constexpr std::string_view UsedDatabase = "UsedDatabase";
inline constexpr std::string_view DBConnType = "DBConnType";
inline constexpr std::string_view ExeFileConf = "ExeFileConf";
inline constexpr std::string_view SetOraSession = "SetOraSession";
inline constexpr std::string_view MaxThreads = "MaxThreads";
inline constexpr std::string_view AGGExeDir = "AGGExeDir";
inline constexpr std::string_view Pooling = "Pooling";
inline constexpr std::string_view MaxPoolSize = "MaxPoolSize";
inline constexpr std::string_view MinPoolSize = "MinPoolSize";
inline constexpr std::string_view KeepConnected = "KeepConnected";
inline constexpr std::string_view Workdir = "Workdir";
inline constexpr std::string_view ReportDir = "ReportDir";
inline constexpr std::string_view PersDir = "PersDir";
inline constexpr std::string_view ExeFileDir = "ExeFileDir";
inline constexpr std::string_view TmpFileDir = "TmpFileDir";
inline constexpr std::string_view GdbFileDir = "GdbFileDir";
inline constexpr std::string_view FTPRelDir = "FTPRelDir";
inline constexpr std::string_view FTPExeDir = "FTPExeDir";
inline constexpr std::string_view FTPTmpDir = "FTPTmpDir";
inline constexpr std::string_view FTPGdbDir = "FTPGdbDir";
inline constexpr std::string_view FTPAddress = "FTPAddress";
inline constexpr std::string_view FTPUserID = "FTPUserID";
inline constexpr std::string_view FTPPassword = "FTPPassword";

}  // namespace jov::TResStr
