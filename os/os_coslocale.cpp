// Languages of the layer and text conversion.
#include "os_coslocale.h"

COsLocale* s_poslocale = nullptr;

COsLocale::COsLocale() : m_eoslanguage(OS_LANGUAGE_ENGLISH_UNITED_STATES)
{
    s_poslocale = this;
}

COsLocale::~COsLocale()
{
    if (s_poslocale == this)
    {
        s_poslocale = nullptr;
    }
}
