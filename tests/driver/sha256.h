// SPDX-License-Identifier: MIT
// SHA-256 (FIPS 180-4) of a byte string or a file, as 64 lower-case hex digits.
#pragma once
#include <string>

std::string sha256_hex(const std::string& bytes);
// The digest of the file's contents, or "" if it cannot be read.
std::string sha256_file(const std::string& path);
