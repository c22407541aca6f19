// The gate of the I/O layer's internal headers (the rooms of textio/ and its
// gated root headers): they refuse to compile anywhere else.  The libraries define
// ULPX_TEXTIO_INTERNAL for their own sources; a test of the layer's inner
// parts gets it by linking ulpx_textio_internal_access, by name.  There is
// deliberately no include guard: every internal header asks again.
#if !defined(ULPX_TEXTIO_INTERNAL)
#error "an internal header of textio/: include the concern's public header, or link ulpx_textio_internal_access in a test of the layer's inner parts"
#endif
