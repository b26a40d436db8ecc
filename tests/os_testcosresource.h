// The resource store's fixture, shared by its portable and its POSIX tests: file images built
// from the layout alone, and updates and reads through the resource object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os_cosresource.h"

struct OsTestResource
{
    std::string strName;
    std::string strData;
};

// Puts a number into the text at a_sizeAt as the trailer keeps it, least significant byte first.
void OsTestPut64(std::string& a_str, size_t a_sizeAt, uint64_t a_u64);

// A file with a store, built from the layout alone: own content, the blocks in order, and the
// trailer with the first resource in record 62.
std::string OsTestResourceImage(const std::string& a_strContent,
                                const std::vector<OsTestResource>& a_vresource);

// Adds, replaces or (empty data) removes the file's resource.
EOSSTS OsTestResourceUpdate(const std::string& a_strPath, const char* a_szName,
                            const std::string& a_strData);

// The resource's bytes, or "<failed>".
std::string OsTestResourceFetch(const std::string& a_strPath, const char* a_szName);

// A module's own content, and a store of three resources.
inline const std::string c_strOsTestContent = "\x7f"
                                              "ELF own content of the module";
inline const std::vector<OsTestResource> c_vresourceOsTestThree = {
    {"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "333"}};
