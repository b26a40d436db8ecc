// The configuration object's implementation, shared by the files of the configuration module.
#pragma once

#include "os_coscfg.h"

class COsCfgImpl
{
public:
    const char* m_apszValue[OS_CFG_SECTIONS][OS_CFG_TAGS];
    char m_szFudge[128];
    char m_szLogDebug[OS_NUMBER_SIZE];
    OsCfgVersion m_szVersion;
    EOSCFGENTITY m_eoscfgentity;
};
