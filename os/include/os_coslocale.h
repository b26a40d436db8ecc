// Languages of the layer and conversion between UTF-8, UTF-16 and code pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_types.h"

constexpr int32_t OS_LANGUAGE_ENGLISH_UNITED_STATES = 49;

class COsLocale
{
public:
    COsLocale();
    ~COsLocale();
    COsLocale(const COsLocale&) = delete;
    COsLocale& operator=(const COsLocale&) = delete;

    int32_t GetLanguage() const { return m_eoslanguage; }

    int32_t m_eoslanguage;
};

extern COsLocale* s_poslocale;
