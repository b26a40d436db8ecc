// The file module's fixture, shared by its portable and its POSIX tests: files written and read
// through the file object, and the names a find lists.
#pragma once

#include <string>
#include <vector>

#include "os_cosfile.h"

// Creates or replaces the file with the text through the file object; a failure fails the test.
void OsTestFileWrite(const std::string& a_strPath, const std::string& a_strText);

// Everything the open file holds, read from its start.
std::string OsTestFileReadAll(COsFile& a_osfile);

// The names a find of the pattern lists, in its order.
std::vector<std::string> OsTestFindNames(const std::string& a_strPattern);
