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
// A file time (nanoseconds since 1970-01-01 UTC, the layer's file-time unit) as a UTC record,
// and back; a record outside the years 1678 to 2261 (the unit's range) or with a field out of
// range is refused.
EOSSTS OsTimeFromFileTime(OsTimeRecord* a_ptimerecord, int64_t a_i64Nanoseconds);
EOSSTS OsTimeToFileTime(const OsTimeRecord* a_ptimerecord, int64_t* a_pi64Nanoseconds);
void OsTimeSleep(int32_t a_lMilliseconds);
EOSSTS OsTimeToString(const OsTimeRecord* a_ptimerecord, char* a_szTime, int32_t a_lTimeSize);
int64_t OsTimeCompare(const OsTimeRecord* a_ptimerecordA, const OsTimeRecord* a_ptimerecordB);

class COsThread;
class COsTimeImpl;

// Called on every period with the caller's data word: 0 goes on, non-zero ends the timer.
typedef int32_t (*OSTIMERCALLBACK)(int32_t a_lData);

// A periodic timer: calls its procedure on a thread of its own, each period counted from the
// end of the previous call.
class COsTime
{
public:
    COsTime();
    ~COsTime();
    COsTime(const COsTime&) = delete;
    COsTime& operator=(const COsTime&) = delete;

    // The status of the timer thread's start; refused while a timer runs.
    EOSSTS StartTimer(int32_t a_lPeriod, OSTIMERCALLBACK a_oscallbackTimer, int32_t a_lData);
    // Asks the timer thread to end and returns at once.
    EOSSTS StopTimer();
    OSTIMERCALLBACK GetTimerCallback();
    int32_t GetTimerData();
    // 2 while the timer thread runs, 1 otherwise.
    int32_t IsTimerRunning();

    COsTimeImpl* m_postimeimpl;
};

// The timer thread's procedure; its thread object's argument is the COsTime.
uint32_t OsTimerProcStart(COsThread* a_posthread);
