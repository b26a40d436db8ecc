// Platform facts that public headers need: the native path separator.
#pragma once

#if defined(_WIN32)
constexpr char OS_PATH_SEP = '\\';
#else
constexpr char OS_PATH_SEP = '/';
#endif
