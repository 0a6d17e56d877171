// File names: the base name and the extension.
#pragma once
#include <cstddef>
#include <string>

size_t PATH_Base(const std::string &path);   // offset of the base name
std::string &PATH_SetExt(std::string &path, const char *ext);
std::string &PATH_AddExt(std::string &path, const char *ext);
