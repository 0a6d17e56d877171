// File names: the base name and the extension.
#pragma once
#include <cstddef>
#include <string>

size_t PATH_Base(const std::string &path);   // offset of the base name
std::string &PATH_SetExt(std::string &path, const char *ext);
std::string &PATH_AddExt(std::string &path, const char *ext);
// The absolute path of a file or folder with every link resolved, whether
// it is there yet or not (then its folder's path and its name): two names
// of one output meet here.  A path whose folder is not there stays as
// given.
std::string PATH_Resolved(std::string path);
