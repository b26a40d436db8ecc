// hkresource: the build's tool for the resource store appended to a program file. It embeds the
// version into hearthkeep after each link and lets tests read a store back. Not installed.
//
//   hkresource set FILE NAME TEXT   writes TEXT (its bytes, no terminator) as resource NAME
//   hkresource get FILE NAME        prints the bytes of resource NAME; for VERSION the file's
//                                   version as four dot-separated numbers
//   hkresource remove FILE NAME     removes resource NAME
//   hkresource list FILE            prints the names, one a line
//
// Exit code 0 on success, 1 when the operation fails, 2 for a wrong command line.
#include <cstdio>
#include <cstring>

#include "os_cosresource.h"

// The identity text every program of the suite defines; this one never starts the services.
const char* g_pszOsServicesArguments =
    "<arguments><uniquename>hkresource</uniquename><entity>utility</entity></arguments>";

namespace
{

int Usage()
{
    std::fputs("usage: hkresource set FILE NAME TEXT | get FILE NAME | remove FILE NAME | "
               "list FILE\n",
               stderr);
    return 2;
}

int Fail(const char* a_szWhat, const char* a_szFile)
{
    std::fprintf(stderr, "hkresource: %s failed for %s\n", a_szWhat, a_szFile);
    return 1;
}

int Set(const char* a_szFile, const char* a_szName, const char* a_szText)
{
    COsResource osresource;
    const size_t sizeText = std::strlen(a_szText);
    if (sizeText == 0 ||
        osresource.Update(a_szFile, a_szName, OS_RESOURCETYPE_DATA, static_cast<uint32_t>(sizeText),
                          a_szText, 1) != OS_STS_SUCCESS)
    {
        return Fail("set", a_szFile);
    }
    return 0;
}

int Get(const char* a_szFile, const char* a_szName)
{
    COsResource osresource;
    if (osresource.Get(a_szFile, a_szName, OS_RESOURCETYPE_DATA) != OS_STS_SUCCESS)
    {
        return Fail("get", a_szFile);
    }
    // "VERSION" of a file comes as its version text, with size 0.
    if (osresource.GetSize() == 0)
    {
        std::printf("%s\n", static_cast<const char*>(osresource.GetData()));
        return 0;
    }
    std::fwrite(osresource.GetData(), 1, osresource.GetSize(), stdout);
    return 0;
}

int Remove(const char* a_szFile, const char* a_szName)
{
    COsResource osresource;
    if (osresource.Update(a_szFile, a_szName, OS_RESOURCETYPE_DATA, 0, nullptr, 1) !=
        OS_STS_SUCCESS)
    {
        return Fail("remove", a_szFile);
    }
    return 0;
}

int List(const char* a_szFile)
{
    COsResource osresource;
    char szName[64];
    EOSSTS eossts = osresource.FindFirst(a_szFile, szName, sizeof(szName));
    if (eossts == OS_STS_FAIL)
    {
        return Fail("list", a_szFile);
    }
    for (; eossts == OS_STS_SUCCESS; eossts = osresource.FindNext(szName, sizeof(szName)))
    {
        std::printf("%s\n", szName);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "set") == 0)
    {
        return Set(argv[2], argv[3], argv[4]);
    }
    if (argc == 4 && std::strcmp(argv[1], "get") == 0)
    {
        return Get(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "remove") == 0)
    {
        return Remove(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
    {
        return List(argv[2]);
    }
    return Usage();
}
