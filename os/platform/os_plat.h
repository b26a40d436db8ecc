// The platform seam: the one interface that each platform layer (os/posix, os/win32) implements.
// Portable module code calls only these functions; no system type crosses this header, handles
// are opaque. Every function that makes a system call records the outcome as the calling
// thread's last system error (0 on success), so "clear the last error" means the same everywhere.
#pragma once

#include "os_plat_error.h"
#include "os_plat_env.h"
#include "os_plat_registry.h"
#include "os_plat_module.h"
#include "os_plat_file.h"
#include "os_plat_dir.h"
#include "os_plat_info.h"
#include "os_plat_process.h"
#include "os_plat_thread.h"
#include "os_plat_sync.h"
#include "os_plat_debug.h"
#include "os_plat_time.h"
#include "os_plat_mem.h"
#include "os_plat_locale.h"
#include "os_plat_security.h"
