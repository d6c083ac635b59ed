#pragma once
// What Vint exports. The library is built with hidden visibility; a class marked VINT_API leaves it
// whole (members, virtual table, type information), everything else stays inside.
#if defined(__GNUC__)
#define VINT_API __attribute__((visibility("default")))
#else
#define VINT_API
#endif
