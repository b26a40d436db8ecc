// Calendar records, the 17-digit time text, comparison, sleep and the periodic timer object.
#pragma once

#include <cstdint>

#include "os_types.h"

// Calendar record, the layout of the system-time record (16 bytes).
struct OsTimeRecord
{
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

constexpr int32_t OS_TIME_TEXT_SIZE = 19; // 17 digits, terminator, one spare byte

EOSSTS OsTimeGetLocal(OsTimeRecord* a_ptimerecord, int64_t a_i64Seconds);
EOSSTS OsTimeGetSystem(OsTimeRecord* a_ptimerecord);
int64_t OsTimeNow();
void OsTimeSleep(int32_t a_lMilliseconds);
EOSSTS OsTimeToString(const OsTimeRecord* a_ptimerecord, char* a_szTime, int32_t a_lTimeSize);
int64_t OsTimeCompare(const OsTimeRecord* a_ptimerecordA, const OsTimeRecord* a_ptimerecordB);
