// Platform seam, section "error": the calling thread's last system error (0 after a call that
// succeeded).
#pragma once

#include <cstddef>
#include <cstdint>

int32_t OsPlatGetLastError();
void OsPlatSetLastError(int32_t a_lError);
