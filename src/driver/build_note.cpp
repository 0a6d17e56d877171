/*
 * Joins the build type, the compiler's name and version, and the database note into one text.
 */
#include "driver/build_note.h"

#include "base/fatal.h"
#include "base/texts.h"
#include "report/database.h"

// The build system names the build type (CMake's CMAKE_BUILD_TYPE); the
// compiler names itself.
#ifndef NRXT_BUILD_TYPE
#define NRXT_BUILD_TYPE "unknown"
#endif

// Two steps, so that x is expanded before # quotes it: __GNUC__ gives "13", say, and not
// "__GNUC__".
#define BUILD_STR_(x) #x
#define BUILD_STR(x) BUILD_STR_(x)
#if defined(__clang__)
// Clang defines __GNUC__ too, so it has to be tested first.
#define BUILD_COMPILER "Clang " BUILD_STR(__clang_major__) "." BUILD_STR(__clang_minor__) "." BUILD_STR(__clang_patchlevel__)
#elif defined(__GNUC__)
#define BUILD_COMPILER "GCC " BUILD_STR(__GNUC__) "." BUILD_STR(__GNUC_MINOR__) "." BUILD_STR(__GNUC_PATCHLEVEL__)
#else
#define BUILD_COMPILER "unknown compiler"
#endif

std::string BUILD_Note()
{
    return FATAL_Format(TXT_VERSION_BUILD, NRXT_BUILD_TYPE, BUILD_COMPILER, DB_BuildNote().c_str());
}
