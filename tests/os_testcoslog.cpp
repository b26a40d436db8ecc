/*
 * Cuts a log text into lines and can leave out those that carry the header block's mark.
 */
#include "os_testcoslog.h"

#include <sstream>

std::vector<std::string> OsTestLogLines(const std::string& a_strText)
{
    std::vector<std::string> vstrLines;
    std::istringstream stream(a_strText);
    std::string strLine;
    // Splits at LF alone, so the CR stays on each line, where c_regexOsTestLogLine expects it.
    while (std::getline(stream, strLine))
    {
        vstrLines.push_back(strLine);
    }
    return vstrLines;
}

std::vector<std::string> OsTestLogMessages(const std::string& a_strText)
{
    std::vector<std::string> vstrMessages;
    for (const std::string& strLine : OsTestLogLines(a_strText))
    {
        if (strLine.find(" ### ") == std::string::npos)
        {
            vstrMessages.push_back(strLine);
        }
    }
    return vstrMessages;
}
