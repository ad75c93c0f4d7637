/*
 * Checks the path from UTF-8 bytes through decoded characters to positioned glyph quads, then the
 * baking of a real font into an atlas. The layout tests share a synthetic face whose metrics make
 * every expected coordinate a short sum, and they read the results from the TextBlock that
 * layoutText fills: its bounding box and its quads in text order. The baking test depends on an
 * installed font and skips without one; the refusal test needs none.
 */
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/font.h"
#include "tests/render/test_font.h"

namespace render {
namespace {

using engine::TextAlignment;

TEST(Utf8, DecodesWellFormedAndReplacesMalformedSequences) {
  struct Case {
    std::string text;
    char32_t first;
    std::size_t consumed;
  };
  // A malformed sequence must consume exactly one byte, however long it is, so a caller looping on
  // the index always advances and picks up again at the next byte: after C3 41 yields the
  // replacement character, 41 is still there to be read as A.
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xC3\xBC", U'\u00FC', 2},              // ü
      {"\xC4\xB1", U'\u0131', 2},              // dotless i
      {"\xE2\x82\xAC", U'\u20AC', 3},          // €
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},  // emoji
      {"\xC3", 0xFFFD, 1},                     // cut short at the end
      {"\xE2\x82", 0xFFFD, 1},                 // cut short
      {"\xC3\x41", 0xFFFD, 1},                 // a lead byte without its continuation
      {"\x80", 0xFFFD, 1},                     // a stray continuation byte
      {"\xC0\xAF", 0xFFFD, 1},                 // overlong '/'
      {"\xED\xA0\x80", 0xFFFD, 1},             // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},         // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    EXPECT_EQ(nextCodepoint(c.text, i), c.first) << testing::PrintToString(c.text);
    EXPECT_EQ(i, c.consumed) << testing::PrintToString(c.text);
  }
}

TEST(TextLayout, AlignmentPutsTheChosenEndAtTheOrigin) {
  const FontFace face = fixtures::squareFont();
  struct Case {
    TextAlignment alignment;
    float left, right;
  };
  for (const Case c :
       {Case{TextAlignment::Left, 0.0f, 1.8f}, Case{TextAlignment::Center, -0.9f, 0.9f},
        Case{TextAlignment::Right, -1.8f, 0.0f}}) {
    TextBlock block;
    layoutText(face, "250", c.alignment, block);
    EXPECT_FLOAT_EQ(block.min.x, c.left);
    EXPECT_FLOAT_EQ(block.max.x, c.right);
    ASSERT_EQ(block.quads.size(), 3u);
    EXPECT_FLOAT_EQ(block.quads[0].min.x, c.left + 0.05f);
    EXPECT_FLOAT_EQ(block.quads[2].max.x, c.right - 0.05f);
  }
}

TEST(TextLayout, OneLineIsCentredVerticallyOnItsBox) {
  const FontFace face = fixtures::squareFont();
  TextBlock block;
  layoutText(face, "$0", TextAlignment::Center, block);
  EXPECT_FLOAT_EQ(block.min.y, -0.5f);
  EXPECT_FLOAT_EQ(block.max.y, 0.5f);
  // The baseline sits the ascent below the top of the line's box.
  EXPECT_FLOAT_EQ(block.quads[0].min.y, 0.5f - 0.8f);
  EXPECT_FLOAT_EQ(block.quads[0].max.y, 0.5f - 0.8f + 0.7f);
}

TEST(TextLayout, LinesStackDownwardAndAlignOneByOne) {
  const FontFace face = fixtures::squareFont();
  TextBlock block;
  layoutText(face, "5\n250", TextAlignment::Center, block);
  // The line break yields no quad: one glyph on the first line plus three on the second.
  ASSERT_EQ(block.quads.size(), 4u);
  EXPECT_FLOAT_EQ(block.min.y, -1.0f);
  EXPECT_FLOAT_EQ(block.max.y, 1.0f);
  EXPECT_FLOAT_EQ(block.quads[0].min.x, -0.3f + 0.05f);  // "5" centred on its own
  EXPECT_FLOAT_EQ(block.quads[1].min.x, -0.9f + 0.05f);
  // Both glyphs have the same ink bottom, so the difference is purely the step between baselines;
  // it is positive because y grows upward.
  EXPECT_FLOAT_EQ(block.quads[0].min.y - block.quads[1].min.y, face.lineHeight());
  EXPECT_FLOAT_EQ(block.min.x, -0.9f);
  EXPECT_FLOAT_EQ(block.max.x, 0.9f);
}

TEST(TextLayout, KerningNarrowsPairsAndBlanksTakeRoomWithoutQuads) {
  const FontFace face = fixtures::squareFont();
  TextBlock block;
  layoutText(face, "AV 5", TextAlignment::Left, block);
  // The space has an advance but no ink, so four characters give three quads.
  ASSERT_EQ(block.quads.size(), 3u);
  EXPECT_FLOAT_EQ(block.quads[1].min.x, 0.6f - 0.1f + 0.05f);
  EXPECT_FLOAT_EQ(block.max.x, 0.6f - 0.1f + 0.6f + 0.3f + 0.6f);
}

TEST(TextLayout, CharactersTheFontLacksDrawAsTheFallback) {
  FontFace face = fixtures::squareFont();
  // Gives the fallback glyph texture coordinates no other glyph has, so its quads can be
  // recognised below.
  face.glyphs[U'?'].uvMin = {0.5f, 0.5f};
  TextBlock block;
  layoutText(face,
             "\xE2\x82\xAC"
             "Q\xFF",
             TextAlignment::Left, block);  // € is there; Q and a bad byte are not
  ASSERT_EQ(block.quads.size(), 3u);
  EXPECT_EQ(block.quads[1].uvMin, engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(block.quads[2].uvMin, engine::Vec2(0.5f, 0.5f));
  // With no fallback either, a missing character adds neither quad nor advance: "Q0" is as wide as
  // "0" alone.
  face.glyphs.erase(U'?');
  layoutText(face, "Q0", TextAlignment::Left, block);
  EXPECT_EQ(block.quads.size(), 1u);
  EXPECT_FLOAT_EQ(block.max.x, 0.6f);
}

TEST(TextLayout, ReusesItsBuffers) {
  const FontFace face = fixtures::squareFont();
  TextBlock block;
  layoutText(face, "2500000", TextAlignment::Left, block);
  // The second text is shorter, so the storage already held suffices and the pointer must not
  // change, while the size must drop from 7 to 2.
  const auto* data = block.quads.data();
  layoutText(face, "10", TextAlignment::Left, block);
  EXPECT_EQ(block.quads.data(), data);
  EXPECT_EQ(block.quads.size(), 2u);
}

TEST(UiFont, DejaVuBakesTheGameCharactersIntoADistanceField) {
  const std::string path = findUiFont();
  if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  const Font font = loadFont(path);
  for (const char32_t c : {U'0', U'9', U'$', U'/', U'.', U'B', U'W', U'\u2026', U'\u0130',
                           U'\u0131', U'\u015F', U'\u011F', U'\u00FC', U'\u20BA'}) {
    const Glyph* g = font.face.find(c);
    ASSERT_NE(g, nullptr);
    // Getting the same glyph as '?' would mean the character was missing and only the fallback was
    // found.
    EXPECT_NE(g, font.face.find(U'?')) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_GT(g->advance, 0.2f);
    EXPECT_GT(g->max.x, g->min.x);
  }
  EXPECT_GT(font.face.find(U'W')->advance, font.face.find(U'i')->advance);
  EXPECT_GT(font.face.ascent, 0.6f);
  EXPECT_LT(font.face.descent, -0.1f);
  EXPECT_FALSE(font.face.kerning.empty());
  // The field rises to full inside strokes and is 0 far outside them.
  const auto [lo, hi] = std::minmax_element(font.atlas.pixels.begin(), font.atlas.pixels.end());
  EXPECT_EQ(*lo, 0);
  EXPECT_GT(*hi, 200);
  EXPECT_EQ(font.atlas.pixels.size(),
            static_cast<std::size_t>(font.atlas.width) * font.atlas.height);
}

TEST(UiFont, RefusesWhatIsNotAFont) {
  EXPECT_THROW(bakeFont({}), std::runtime_error);
  EXPECT_THROW(bakeFont(std::vector<unsigned char>(1000, 7)), std::runtime_error);
  EXPECT_THROW(loadFont("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
}  // namespace render
