#pragma once
// --where: the sources of output lines read back from a line map, and the
// shells' messages about the output rewritten to name those sources.
#include <cstdint>
#include <string>
#include <vector>

/// The "FILE:LINE" entries of `lines` in the map file `path`, in order; raises
/// std::runtime_error, before any is returned, for a line the map has not.
std::vector<std::string> where_lines(const std::string& path, const std::vector<uint64_t>& lines);

/// Copies what descriptor `in` reads to standard output a line at a time,
/// each "NAME: line N:" (bash) and "NAME: N:" (dash) in it written
/// "FILE:LINE:" by the map file `path` where NAME names the output file that
/// the map names, everything else unchanged. Raises std::runtime_error when
/// the map names no output file.
void map_messages(const std::string& path, int in);
