#pragma once
// The pieces of a scene-file error line: JSON pointers, quoted user text, the line itself.

#include <string>
#include <string_view>

namespace engine::scenefile {

/// `key` escaped as one JSON pointer token (RFC 6901: "~" as "~0", "/" as "~1").
std::string pointerToken(std::string_view key);

/// `pointer` + "/" + the escaped key.
std::string childPointer(const std::string& pointer, std::string_view key);
std::string childPointer(const std::string& pointer, std::size_t index);

/// User text in double quotes for a message: control characters escaped, long text cut.
std::string quote(std::string_view text);

/// "FILE: POINTER: what" on one line; an empty pointer (the whole file) reads "/".
std::string errorLine(std::string_view file, std::string_view pointer, std::string_view what);

}  // namespace engine::scenefile
