// Lets compilers that know printf formats check the arguments of the program's own
// printf-style functions; other compilers see nothing.
#pragma once

// MinGW-w64's C++ runtime formats with its own ISO printf, which GCC calls gnu_printf
// there (plain printf would mean Microsoft's older rules).
#if defined(__MINGW32__)
#define QUORVEL_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(gnu_printf, format_index, first_argument)))
#elif defined(__GNUC__) || defined(__clang__)
#define QUORVEL_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define QUORVEL_PRINTF_FORMAT(format_index, first_argument)
#endif
