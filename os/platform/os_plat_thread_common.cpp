// The ideal processor as both layers keep it.
#include "os_plat_thread_common.h"

namespace
{

// The ideal processor of a calling thread that the layer did not start.
thread_local int32_t t_lIdealProcessor = -1;

} // namespace

void OsPlatIdealKeep(std::atomic<int32_t>* a_plSlot, uint32_t a_u32Processor)
{
    if (a_plSlot == nullptr)
    {
        t_lIdealProcessor = static_cast<int32_t>(a_u32Processor);
        return;
    }
    a_plSlot->store(static_cast<int32_t>(a_u32Processor), std::memory_order_relaxed);
}

int32_t OsPlatIdealKept(const std::atomic<int32_t>* a_plSlot)
{
    return a_plSlot == nullptr ? t_lIdealProcessor : a_plSlot->load(std::memory_order_relaxed);
}
