/*
 * Builds the text of scene-file errors. childPointer() extends a JSON pointer by one step as a
 * reader goes deeper, and errorLine() joins file, pointer and message, escaping control bytes in
 * each.
 */
#include "engine/scenefile/error_text.h"

#include <cstdio>

namespace engine::scenefile {
namespace {

constexpr std::size_t kQuotedMax = 80;

// Keeps an error on one line whatever bytes the file held.
void appendPrintable(std::string& out, std::string_view text) {
  // The cast to unsigned keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and
  // so as control characters. A newline comes out as the four characters \x0a.
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
}

}  // namespace

std::string pointerToken(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  // One pass over the key means an inserted "~" is never escaped again: "a/b~c" gives "a~1b~0c".
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string childPointer(const std::string& pointer, std::string_view key) {
  return pointer + "/" + pointerToken(key);
}

std::string childPointer(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  // The limit counts bytes before escaping, so the result can be longer than 80.
  if (text.size() > kQuotedMax) {
    appendPrintable(out, text.substr(0, kQuotedMax));
    out += "...";
  } else {
    appendPrintable(out, text);
  }
  out += '"';
  return out;
}

std::string errorLine(std::string_view file, std::string_view pointer, std::string_view what) {
  std::string out;
  appendPrintable(out, file);
  out += ": ";
  appendPrintable(out, pointer.empty() ? std::string_view("/") : pointer);
  out += ": ";
  appendPrintable(out, what);
  return out;
}

}  // namespace engine::scenefile
