/*
 * Formats the texts of fatal ends and throws them as Fatal. The variadic functions hand their
 * arguments to FATAL_FormatV, so the text is complete before the throw. Running out of memory
 * skips formatting.
 */
#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "base/encoding.h"
#include "base/texts.h"

static std::string FATAL_FormatV(const char *fmt, va_list ap)
{
    va_list again;
    // The first vsnprintf uses up ap, so a second pass needs its own copy.
    va_copy(again, ap);
    char buf[512];
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    std::string text;
    if (n >= 0 && static_cast<size_t>(n) < sizeof buf) {
        text.assign(buf, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One more byte for the NUL: 600 characters need 601, then the size drops back to 600.
        text.resize(static_cast<size_t>(n) + 1);
        vsnprintf(&text[0], text.size(), fmt, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

std::string FATAL_Format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string text = FATAL_FormatV(fmt, ap);
    va_end(ap);
    return text;
}

void FATAL_Throw(int status, Fatal::To to, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string text = FATAL_FormatV(fmt, ap);
    va_end(ap);
    throw Fatal{status, std::move(text), to};
}

void FATAL_ThrowOfFile(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string text = FATAL_FormatV(fmt, ap);
    va_end(ap);
    throw Fatal{1, std::move(text), Fatal::MESSAGES, true};
}

void CHK_OpenFailed(const std::string &path, int err)
{
    // The system's error number becomes the status of the end.
    FATAL_Throw(err, Fatal::MESSAGES, TXT_CANNOT_OPEN, ENC_Out(path.c_str()));
}

void CHK_NoMemory() { throw Fatal::NoMemory(); }

const char *Fatal::Message() const { return noMemory ? TXT_NO_MEMORY : text.c_str(); }
