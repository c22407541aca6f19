// Putting the page together: the data as base64 bytes with a JSON table of
// where each part lies, set into the page's own HTML, style and script.
#include "plot/page/writer.h"

#include <cstdio>

#include "plot/page/sources.h"
#include "plot/svg_picture.h"
#include "plot/verdict_counts.h"

namespace plot::page {

namespace {

// Appends `text` as a JSON string that is also safe inside a script
// element: no "</script>" can form, control characters are escaped.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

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
  json.key(name).open('[').number(static_cast<long long>(blob.size()));
  json.number(static_cast<long long>(bytes.size())).close(']');
  blob.append(bytes);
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
  section(json, "edge", blob, edgeBytes(range));
  const RangeDetail& d = range.detail;
  json.key("detailValues").number(static_cast<long long>(d.values));
  section(json, "verdicts", blob, d.verdicts.bytes());
  section(json, "steps", blob, d.steps.bytes());
  section(json, "lines", blob, d.lines.bytes());
  numberList(json, "chunkStarts", d.chunkStarts);
  numberList(json, "chunkLines", d.chunkLines);
  json.close('}');
}

std::string base64(const std::string& bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const auto n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16 |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                              static_cast<unsigned char>(bytes[i + 2]));
    for (int s : {18, 12, 6, 0}) out += digits[(n >> s) & 63];
  }
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16);
    if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Appends the page's own text up to `marker` (searched from `from`), then
// `content`; returns where the page's text goes on.  The markers are
// searched in the page's own text only, never in what was filled in.
std::size_t fill(std::string& out, std::size_t from, std::string_view marker,
                 std::string_view content) {
  const std::string_view html = pageHtml;
  const std::size_t at = html.find(marker, from);
  if (at == std::string_view::npos) return from;
  out += html.substr(from, at - from);
  out += content;
  return at + marker.size();
}

}  // namespace

std::string writePage(std::string_view fileName, const PageGatherer& gathered,
                      const FileEnding& ending) {
  Json json;
  ByteWriter blob;
  json.open('{');
  json.key("file").string(fileName);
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

  std::string page;
  std::size_t at = fill(page, 0, "/*ULPX_STYLE*/", pageCss);
  at = fill(page, at, "ULPX_META", json.out);
  at = fill(page, at, "ULPX_DATA", base64(blob.bytes()));
  at = fill(page, at, "/*ULPX_SCRIPT*/", pageJs);
  page += std::string_view(pageHtml).substr(at);
  return page;
}

}  // namespace plot::page
