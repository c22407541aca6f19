// Writing the values' own lines field by field as changes from the value
// before; the page's script (readValue in lines.js) reads them back.
#include "plot/page/value_codec.h"

#include <cstring>

namespace plot::page {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Sets a slot's text in place when it is as long as before (the common
// case), without the string's general replacement.
void setText(std::string& to, std::string_view text) {
  if (!text.empty() && to.size() == text.size()) std::memcpy(to.data(), text.data(), text.size());
  else to.assign(text);
}

// At most 15 digits, so that the page's script holds the number exactly.
constexpr int maxDigits = 15;

// The line's three fields; a short line has empty ones at its end.
std::array<std::string_view, fieldsPerLine> fieldsOf(std::string_view line) {
  // substr throws when its start lies past the end, so a short line is caught first; an end past
  // the line is simply clamped.
  auto cut = [&](std::size_t from, std::size_t to) {
    if (from >= line.size()) return std::string_view();
    return line.substr(from, to - from);
  };
  return {cut(0, fractionColumn), cut(fractionColumn, restColumn),
          cut(restColumn, std::string_view::npos)};
}

}  // namespace

// Everything but digits is skipped, so "-1.25" gives 125 and a text without digits gives 0.
// Leading zeros count towards the limit, and a 16th digit gives -1.
std::int64_t digitsOf(std::string_view text) {
  std::int64_t n = 0;
  int digits = 0;
  for (char c : text) {
    if (!isDigit(c)) continue;
    if (++digits > maxDigits) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::int64_t RestDictionary::entryOf(std::string_view text) {
  if (const auto found = index_.find(text); found != index_.end()) return found->second;
  if (entries_.size() == maxEntries || bytes_ + text.size() > maxBytes) return -1;
  const auto entry = static_cast<std::int64_t>(entries_.size());
  index_.emplace(std::string(text), entry);
  entries_.emplace_back(text);
  bytes_ += text.size();
  return entry;
}

void RestDictionary::write(ByteWriter& out) const {
  out.unsignedNumber(entries_.size());
  for (const std::string& e : entries_) out.text(e);
}

// Clearing the slots makes a chunk's first number fields literals unless they are empty. When
// `firstLine` is the line of the chunk's first value, as in keepDetail, that value has line step 0
// and writes none.
void ValueLinesEncoder::startChunk(std::int64_t firstLine) {
  slots_ = {};
  line_ = firstLine;
  lineStep_ = 0;
}

// One pass over both texts for the shape, one over the digits.
std::int64_t digitsIfSameShape(std::string_view text, std::string_view previous) {
  if (text.size() != previous.size()) return -1;
  // The shape first, without a branch a character (the compiler may take
  // several at once), then the digits.
  unsigned differs = 0, digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned t = static_cast<unsigned char>(text[i]) - '0', p = static_cast<unsigned char>(previous[i]) - '0';
    const unsigned tDigit = t < 10, pDigit = p < 10;
    differs |= (tDigit ^ pDigit) | ((tDigit ^ 1u) & static_cast<unsigned>(t != p));
    digits += tDigit;
  }
  if (differs != 0 || digits > static_cast<unsigned>(maxDigits)) return -1;
  std::int64_t n = 0;
  for (const char c : text)
    if (isDigit(c)) n = n * 10 + (c - '0');
  return n;
}

std::uint8_t ValueLinesEncoder::numberOp(Slot& slot, std::string_view text, ByteWriter& payload) {
  const std::int64_t digits = slot.digits < 0 ? -1 : digitsIfSameShape(text, slot.text);
  if (digits < 0) {
    setText(slot.text, text);
    slot.digits = digitsOf(text);
    slot.change = 0;
    payload.text(text);
    return literal;
  }
  const std::int64_t change = digits - slot.digits;
  setText(slot.text, text);
  slot.digits = digits;
  if (change == slot.change) return sameChange;
  slot.change = change;
  if (change == 0) return unchanged;
  payload.signedNumber(change);
  return newChange;
}

std::uint8_t ValueLinesEncoder::restOp(Slot& slot, std::string_view text, RestDictionary& dictionary,
                                       ByteWriter& payload) {
  if (text == slot.text) return sameRest;
  setText(slot.text, text);
  if (const std::int64_t entry = dictionary.entryOf(text); entry >= 0) {
    payload.unsignedNumber(static_cast<std::uint64_t>(entry));
    return dictionaryRest;
  }
  payload.text(text);
  return literalRest;
}

void ValueLinesEncoder::encode(const ValueBlock& block, RestDictionary& dictionary,
                               ByteWriter& out) {
  std::array<std::string_view, linesPerValue> lines{};
  int lineCount = 0;
  for (std::string_view rest = block.lines; !rest.empty() && lineCount < linesPerValue;) {
    const std::size_t end = rest.find('\n');
    lines[lineCount++] = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  std::uint8_t flags = lineCount == linesPerValue ? hasX3Flag : 0;
  const std::int64_t step = block.line - line_;
  line_ = block.line;
  if (step != lineStep_) flags |= lineStepFollowsFlag;

  ByteWriter& payload = payload_;
  payload.truncate(0);
  std::uint32_t ops = 0;
  for (int l = 0; l < lineCount; ++l) {
    const auto fields = fieldsOf(lines[l]);
    for (int f = 0; f < fieldsPerLine; ++f) {
      Slot& slot = slots_[l * fieldsPerLine + f];
      const std::uint8_t op = f + 1 < fieldsPerLine ? numberOp(slot, fields[f], payload)
                                                    : restOp(slot, fields[f], dictionary, payload);
      ops |= static_cast<std::uint32_t>(op) << (2 * (l * fieldsPerLine + f));
    }
  }
  if (ops == 0) flags |= allOpsZeroFlag;
  out.byte(flags);
  if (step != lineStep_) {
    out.signedNumber(step);
    lineStep_ = step;
  }
  if (ops != 0) {
    const int opBytes = (2 * fieldsPerLine * lineCount + 7) / 8;
    for (int b = 0; b < opBytes; ++b) out.byte(static_cast<std::uint8_t>(ops >> (8 * b)));
  }
  out.append(payload);
}

}  // namespace plot::page
