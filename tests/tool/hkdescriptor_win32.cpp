// Prints the access list and the integrity label of a directory in the system's descriptor
// language, read with the system's own security query: what the tool's tests compare with the
// rights the tool must give the shared root. Usage: hkdescriptor <directory>
#include <windows.h>

#include <aclapi.h>
#include <cstdio>
#include <sddl.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: hkdescriptor <directory>\n", stderr);
        return 2;
    }
    // The directory itself, never what a reparse point leads to.
    HANDLE hDir = ::CreateFileW(argv[1], READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hDir == INVALID_HANDLE_VALUE)
    {
        std::fprintf(stderr, "hkdescriptor: can not open (%lu)\n", ::GetLastError());
        return 1;
    }
    PSECURITY_DESCRIPTOR psd = nullptr;
    const SECURITY_INFORMATION info = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    DWORD dwError =
        ::GetSecurityInfo(hDir, SE_FILE_OBJECT, info, nullptr, nullptr, nullptr, nullptr, &psd);
    ::CloseHandle(hDir);
    if (dwError != ERROR_SUCCESS)
    {
        std::fprintf(stderr, "hkdescriptor: can not read the descriptor (%lu)\n", dwError);
        return 1;
    }
    wchar_t* wszText = nullptr;
    const BOOL bOk = ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
        psd, SDDL_REVISION_1, info, &wszText, nullptr);
    ::LocalFree(psd);
    if (!bOk)
    {
        std::fprintf(stderr, "hkdescriptor: can not convert (%lu)\n", ::GetLastError());
        return 1;
    }
    char szText[4096];
    const int iBytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wszText, -1, szText, sizeof(szText), nullptr, nullptr);
    ::LocalFree(wszText);
    if (iBytes <= 0)
    {
        return 1;
    }
    std::printf("%s\n", szText);
    return 0;
}
