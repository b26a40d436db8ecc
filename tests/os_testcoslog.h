// The log's fixture, shared by its portable and its POSIX tests: the layout of a line, the lines
// and messages of a log text, and a log object of the test's own.
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "os_coslog.h"

// One line of the log: prefix fields and the text.
inline const std::regex c_regexOsTestLogLine(
    "(\\d{5}) (\\d{9}) (.{32}) ( {0,4}\\d+) ( {0,4}-?\\d+) T(\\d{4,}) S(\\d+) V([EAP.]) (.*)\r");

std::vector<std::string> OsTestLogLines(const std::string& a_strText);

// The message lines, without the header block.
std::vector<std::string> OsTestLogMessages(const std::string& a_strText);

// A log object of the test's own, with s_poslog left alone.
struct OsTestLocalLog
{
    OsTestLocalLog(const std::string& a_strFile, uint32_t a_u32Debug,
                   const char* a_szFilter = nullptr)
        : oslog("ostest", a_strFile.c_str(), a_u32Debug, a_szFilter)
    {
    }
    void Print(const char* a_szFile, uint32_t a_eoslogflag, const char* a_szText)
    {
        OsLogPrintf(&oslog, a_szFile, 1, a_eoslogflag, "%s", a_szText);
    }
    COsLog oslog;
};
