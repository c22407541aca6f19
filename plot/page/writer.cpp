// Putting the page together: the data as base64 bytes with a JSON table of
// where each part lies, set into the page's own HTML, style and script.
#include "plot/page/writer.h"

#include <cstdio>
#include <utility>

#include "plot/fingerprint.h"

#include "plot/page/sources.h"
#include "plot/svg_picture.h"
#include "plot/svg_writer.h"
#include "plot/verdict_counts.h"

namespace plot::page {

namespace {

// Appends `text` as a JSON string that is also safe inside a script
// element: no "</script>" can form, control characters are escaped, and a
// byte that is not UTF-8 (a file name in another encoding) becomes '?', as
// in the picture, for the page declares UTF-8.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else if (const std::size_t n = utf8SequenceLength(text.substr(i)); n == 0) {
      out += '?';
    } else {
      out.append(text.substr(i, n));
      i += n - 1;
    }
  }
  out += '"';
}

// Builds JSON text in call order and places the commas itself. fresh_ is true when the next item
// needs no comma: at the start, after a key and after an opening bracket. Thus open('{'), key a,
// number 1, key b, number 2, close('}') gives {"a":1,"b":2}. Nesting is not checked, so the caller
// must match the brackets and give each key one value.
class Json {
 public:
  std::string out;

  Json& key(const char* name) {
    separate();
    appendJsonString(out, name);
    out += ':';
    fresh_ = true;
    return *this;
  }
  Json& string(std::string_view s) {
    separate();
    appendJsonString(out, s);
    return *this;
  }
  Json& number(long long n) {
    separate();
    out += std::to_string(n);
    return *this;
  }
  Json& boolean(bool b) {
    separate();
    out += b ? "true" : "false";
    return *this;
  }
  Json& open(char bracket) {
    separate();
    out += bracket;
    fresh_ = true;
    return *this;
  }
  Json& close(char bracket) {
    out += bracket;
    // The closed list or object is itself an item of what surrounds it, so a comma must come
    // before the next one, even if it was empty.
    fresh_ = false;
    return *this;
  }

 private:
  void separate() {
    if (!fresh_) out += ',';
    fresh_ = false;
  }
  bool fresh_ = true;
};

template <typename Numbers>
void numberList(Json& json, const char* name, const Numbers& numbers) {
  json.key(name).open('[');
  for (const auto n : numbers) json.number(static_cast<long long>(n));
  json.close(']');
}

// Appends `bytes` to `blob` and notes where they lie.
void section(Json& json, const char* name, ByteWriter& blob, const std::string& bytes) {
  // The size before appending is the section's offset, so this must run before blob.append: 20
  // bytes added to a blob of 100 are noted as [100,20].
  json.key(name).open('[').number(static_cast<long long>(blob.size()));
  json.number(static_cast<long long>(bytes.size())).close(']');
  blob.append(bytes);
}

// Per mark the change of offset and line from the mark before, and the
// fingerprint of its value line.
std::string markBytes(const PageRange& range) {
  ByteWriter out;
  std::uint64_t offset = 0;
  std::int64_t line = 0;
  for (const Mark& m : range.marks) {
    out.unsignedNumber(m.offset - offset);
    out.unsignedNumber(static_cast<std::uint64_t>(m.line - line));
    out.unsignedNumber(m.fingerprint);
    offset = m.offset;
    line = m.line;
  }
  return out.bytes();
}

// A bin as the page reads it back (data.js, readBin); its first line as
// a change from `line`.
void writeBin(ByteWriter& out, const Bin& b, std::int64_t line) {
  out.unsignedNumber(b.values);
  for (const std::uint64_t c : b.counts) out.unsignedNumber(c);
  for (const int n : {b.firstLevel, b.lastLevel, b.minLevel, b.maxLevel, b.minExponent, b.maxExponent})
    out.signedNumber(n);
  out.signedNumber(b.firstLine - line);
  for (const BinEnd* end : {&b.first, &b.last}) {
    out.text(end->x.view());
    out.text(end->fraction.view());
    out.signedNumber(end->exponent);
  }
}

std::string binBytes(const PageRange& range) {
  ByteWriter out;
  std::int64_t line = range.startLine;
  for (const Bin& b : range.bins) {
    writeBin(out, b, line);
    line = b.firstLine;
  }
  return out.bytes();
}

std::string edgeBytes(const PageRange& range) {
  ByteWriter out;
  if (range.hasEdge) writeBin(out, range.edge, range.startLine);
  return out.bytes();
}

void describeRange(Json& json, const PageRange& range, ByteWriter& blob) {
  json.open('{');
  json.key("startLine").number(range.startLine);
  json.key("values").number(static_cast<long long>(range.counts.values));
  json.key("firstX").string(range.firstX).key("lastX").string(range.lastX);
  json.key("counts").open('[');
  for (int p = 0; p < probeCount; ++p) {
    json.open('[');
    for (int v = 0; v < verdictKinds; ++v)
      json.number(static_cast<long long>(range.counts.of(p, static_cast<Verdict>(v))));
    json.close(']');
  }
  json.close(']');
  json.key("binSize").number(static_cast<long long>(range.binSize));
  json.key("binCount").number(static_cast<long long>(range.bins.size()));
  section(json, "bins", blob, binBytes(range));
  // A range whose every value keeps its lines in the page never reads the
  // file: its marks would only make the page larger.
  const bool needsMarks = range.detail.values < range.counts.values;
  json.key("markSpacing").number(static_cast<long long>(range.markSpacing));
  json.key("markCount").number(static_cast<long long>(needsMarks ? range.marks.size() : 0));
  section(json, "marks", blob, needsMarks ? markBytes(range) : std::string());
  json.key("endOffset").number(static_cast<long long>(range.endOffset));
  json.key("endLine").number(range.endLine);
  section(json, "edge", blob, edgeBytes(range));
  const RangeDetail& d = range.detail;
  json.key("detailValues").number(static_cast<long long>(d.values));
  section(json, "verdicts", blob, d.verdicts.bytes());
  section(json, "steps", blob, d.steps.bytes());
  // The lines lie in the stream of lines, which the page puts before the
  // blob.
  json.key("lines").open('[').number(static_cast<long long>(d.linesStart));
  json.number(static_cast<long long>(d.linesLength)).close(']');
  numberList(json, "chunkStarts", d.chunkStarts);
  numberList(json, "chunkLines", d.chunkLines);
  json.close('}');
}

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends whole groups of three bytes as four digits each.
void appendBase64Groups(std::string& out, std::string_view bytes) {
  const std::size_t whole = bytes.size() / 3 * 3;
  const std::size_t at = out.size();
  out.resize(at + whole / 3 * 4);
  char* o = out.data() + at;
  for (std::size_t i = 0; i < whole; i += 3) {
    const auto n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16 |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                              static_cast<unsigned char>(bytes[i + 2]));
    *o++ = base64Digits[(n >> 18) & 63];
    *o++ = base64Digits[(n >> 12) & 63];
    *o++ = base64Digits[(n >> 6) & 63];
    *o++ = base64Digits[n & 63];
  }
}

// Appends the last one or two bytes, padded.
void appendBase64Tail(std::string& out, std::string_view tail) {
  if (tail.empty()) return;
  std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(tail[0]) << 16);
  if (tail.size() > 1) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(tail[1]) << 8);
  out += base64Digits[(n >> 18) & 63];
  out += base64Digits[(n >> 12) & 63];
  out += tail.size() > 1 ? base64Digits[(n >> 6) & 63] : '=';
  out += '=';
}

void appendBase64(std::string& out, std::string_view bytes) {
  appendBase64Groups(out, bytes);
  appendBase64Tail(out, bytes.substr(bytes.size() / 3 * 3));
}

// Appends the page's own text up to `marker` (searched from `from`), then
// `content`; returns where the page's text goes on.  The markers are
// searched in the page's own text only, never in what was filled in.
std::size_t fill(std::string& out, std::size_t from, std::string_view marker,
                 std::string_view content) {
  const std::string_view html = pageHtml;
  const std::size_t at = html.find(marker, from);
  // A marker that is not found adds nothing and leaves the position where it was, so the text
  // passed over is still copied by a later call or by the end of writePage.
  if (at == std::string_view::npos) return from;
  out += html.substr(from, at - from);
  out += content;
  return at + marker.size();
}

std::string metaOf(std::string_view fileName, const PageGatherer& gathered, const FileEnding& ending,
                   ByteWriter& blob) {
  Json json;
  json.open('{');
  json.key("file").string(fileName);
  json.key("fileBytes").number(static_cast<long long>(ending.bytes));
  json.key("headBytes").number(static_cast<long long>(std::min(ending.bytes, fingerprintHeadBytes)));
  json.key("headFingerprint").number(static_cast<long long>(ending.headFingerprint));
  json.key("notes").open('[');
  for (const std::string& note : endingNotes(ending)) json.string(note);
  json.close(']');
  json.key("words").open('[');
  for (int v = 0; v < verdictKinds; ++v) json.string(verdictWord(static_cast<Verdict>(v)));
  json.close(']');
  json.key("detailComplete").boolean(gathered.detailComplete());
  json.key("detailBudget").number(static_cast<long long>(gathered.budget()));
  json.key("valuesPerChunk").number(static_cast<long long>(valuesPerChunk));
  json.key("rangeCount").number(static_cast<long long>(gathered.rangeCount()));
  json.key("valueCount").number(static_cast<long long>(gathered.valueCount()));
  json.key("ranges").open('[');
  for (const PageRange& range : gathered.ranges()) describeRange(json, range, blob);
  json.close(']');
  ByteWriter dictionary;
  gathered.dictionary().write(dictionary);
  section(json, "dictionary", blob, dictionary.bytes());
  json.close('}');
  return std::move(json.out);
}

}  // namespace

PageStream::PageStream(PageOutput output) : output_(std::move(output)) {
  at_ = fill(pending_, 0, "/*ULPX_STYLE*/", pageCss);
  at_ = fill(pending_, at_, "ULPX_LINES", "");
}

// A value's lines are a few bytes: they are gathered and turned into text
// a piece at a time.
void PageStream::linesMade(std::string_view bytes) {
  raw_ += bytes;
  if (raw_.size() < piece / 4 * 3) return;
  const std::size_t whole = raw_.size() / 3 * 3;
  appendBase64Groups(pending_, std::string_view(raw_).substr(0, whole));
  raw_.erase(0, whole);
  flush();
}

void PageStream::finish(std::string_view fileName, const PageGatherer& gathered, const FileEnding& ending) {
  appendBase64(pending_, raw_);
  std::string().swap(raw_);
  ByteWriter blob;
  const std::string meta = metaOf(fileName, gathered, ending, blob);
  at_ = fill(pending_, at_, "ULPX_META", meta);
  flush();
  at_ = fill(pending_, at_, "ULPX_DATA", "");
  // In pieces, so that the blob's text is never held whole beside it.
  const std::string_view data = blob.bytes();
  const std::size_t step = piece / 4 * 3;
  for (std::size_t from = 0; from < data.size(); from += step) {
    appendBase64(pending_, data.substr(from, step));
    if (pending_.size() >= piece) flush();
  }
  blob.clear();
  at_ = fill(pending_, at_, "/*ULPX_SCRIPT*/", pageJs);
  pending_ += std::string_view(pageHtml).substr(at_);
  flush();
}

void PageStream::flush() {
  if (!pending_.empty()) output_(pending_);
  pending_.clear();
}

std::string writePage(std::string_view fileName, const PageGatherer& gathered,
                      const FileEnding& ending) {
  std::string page;
  PageStream stream([&](std::string_view piece) { page += piece; });
  stream.linesMade(gathered.heldLines());
  stream.finish(fileName, gathered, ending);
  return page;
}

}  // namespace plot::page
