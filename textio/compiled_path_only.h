// The gate of the internal headers that the compiled formats expand in line
// in the statement that uses them (textio/formatted_compiled.h): the record
// buffer, the fields, format control and the reuse caches.  Besides the
// layer's own sources they open to formatted_compiled.h alone, which defines
// ULPX_TEXTIO_COMPILED_PATH around its includes of them and removes it
// after.  There is deliberately no include guard: every such header asks.
#if !defined(ULPX_TEXTIO_INTERNAL) && !defined(ULPX_TEXTIO_COMPILED_PATH)
#error "an internal header of textio/, reached by the compiled formats alone: include textio/formatted_compiled.h"
#endif
