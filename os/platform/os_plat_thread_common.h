// Shared by both platform layers, section "thread": the ideal processor as the layer keeps it.
// Platform-free and without system calls; for the layers only.
#pragma once

#include <atomic>
#include <cstdint>

// Keeps a thread's ideal processor where it reads back from: a_plSlot in the record of a thread
// the layer started, or, when null, the calling thread's own slot.
void OsPlatIdealKeep(std::atomic<int32_t>* a_plSlot, uint32_t a_u32Processor);
// The ideal processor kept in a_plSlot, or (null) the calling thread's own; -1 when none is set.
int32_t OsPlatIdealKept(const std::atomic<int32_t>* a_plSlot);
