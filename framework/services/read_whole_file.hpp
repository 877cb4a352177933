#pragma once
// Reading a whole file for the pages' read_file.
#include <cstdint>
#include <string>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"

namespace fw {

// The bytes of the open file from its current offset to its end, read
// straight into one buffer of `size` bytes, the size it had when it was
// opened. A file that grows or shrinks meanwhile is an error, never a longer
// or shorter answer; so is one larger than the program's largest file. A
// size of 0 (kernel files report it) is read to the end.
Result<Bytes> read_to_end(int fd, const std::string& path, std::uint64_t size);

// The answer to read_file of path: the open file itself when the transport
// takes files and the size is known and at least files_from, otherwise its bytes.
Answer read_answer(const std::string& path, bool takes_files, std::uint64_t files_from = 1);

}  // namespace fw
