// Platform seam, section "env": one environment of bytes, every access under one lock.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the value of a_szName into a_szDst (capacity a_sizeDst, terminated) and returns true
// when the variable exists and its value fits. *a_psizeLength receives the value's length
// without terminator; a value that does not fit is refused (false, destination empty, last
// error ERANGE) with that length, which is then never 0.
bool OsPlatEnvGet(const char* a_szName, char* a_szDst, size_t a_sizeDst, size_t* a_psizeLength);
bool OsPlatEnvSet(const char* a_szName, const char* a_szValue);
bool OsPlatEnvUnset(const char* a_szName);
// Copies the whole environment as "NAME=VALUE" texts, each terminated, the list ended by an
// empty text. Returns the bytes the copy needs; nothing is copied when a_sizeDst is smaller.
size_t OsPlatEnvSnapshot(char* a_szDst, size_t a_sizeDst);
// The wide interface: UTF-16 names and values. *a_psizeUnits receives the value's length in
// UTF-16 units; a value that does not fit is refused as by OsPlatEnvGet.
bool OsPlatEnvGetWide(const char16_t* a_wszName, char16_t* a_wszDst, size_t a_sizeUnits,
                      size_t* a_psizeUnits);
bool OsPlatEnvSetWide(const char16_t* a_wszName, const char16_t* a_wszValue);
