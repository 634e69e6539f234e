#pragma once
// Whole-file reads and replacements for the stand-ins of the cabinet's stored memories, over the
// platform layer's host files.
#include <cstddef>
#include <string>
#include <vector>

// The file's bytes when it is a regular file of exactly `size` bytes; false otherwise.
bool amFileReadExact(const std::string& path, size_t size, std::vector<unsigned char>& bytes);

// Replaces the file at path by `size` bytes in one step (nuvo::HostFile::replace): a process
// killed at any point leaves path either as it was or with all of the new bytes, and with `flush`
// a power loss too. False when the host refused the write, the flush or the rename; path is then
// unchanged.
bool amFileReplace(const std::string& path, const void* data, size_t size, bool flush = true);
// Flushes a file, or a folder's entries, to the medium; false when it cannot be opened or flushed.
bool amFileFlush(const std::string& path);
