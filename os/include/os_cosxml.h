// The layer's XML reader. OsXmlGetTagValue reads simple tags from the XML-like identity,
// hand-over and brand texts.
#pragma once

#include <cstdint>

#include "os_types.h"

// Copies the text between the first a_szOpen in a_szText and the first a_szClose after it into
// a_szDst (capacity a_u32Size), dropping a CDATA wrapper. The destination is empty unless the
// whole value fits: OS_STS_NOTFOUND without the tags, OS_STS_NOMEMORY when it does not fit.
EOSSTS OsXmlGetTagValue(const char* a_szText, const char* a_szOpen, const char* a_szClose,
                        char* a_szDst, uint32_t a_u32Size);
