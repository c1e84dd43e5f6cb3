#pragma once

// For programs that build tens of megabytes of small records: on 4 KB pages
// the kernel's first touch of them costs more than building them. Grows the
// heap once by a large pad (address space only: 1 GB, or 256 MB where that
// is refused) and asks transparent huge pages for that range; blocks up to
// 32 MB come from it too, and freed memory stays for reuse. Where the system
// refuses both, the heap works as before.
// Call at the start of main, before any thread starts.
void use_huge_heap_pages();
