#pragma once

#include <cstddef>

// Sample memories take their storage from the process heap through this hook, so that tests
// can make an allocation fail and check that nothing is lost when it does.
using SampleAllocFn = void *(*)(std::size_t bytes);

// Installs fn as the allocator of all later sample storage (nullptr restores std::malloc) and
// returns the one installed before. Storage is always released with std::free.
SampleAllocFn SetSampleAllocator(SampleAllocFn fn);
