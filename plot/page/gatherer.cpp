// Gathering the page's data: bins joined in pairs whenever the page would
// hold too many, and each value's detail while the budget lasts.
#include "plot/page/gatherer.h"

#include <algorithm>
#include <cstring>

#include "plot/fingerprint.h"

namespace plot::page {

int binVerdictIndex(int probe, Verdict v) {
  (void)probe;  // x1 and x2 are never "not written", x3 never "less"
  return v == Verdict::notWritten ? 2 : static_cast<int>(v);
}

// The value line's fraction field: columns 22 to 34.
std::string_view fractionText(const ValueBlock& block) {
  constexpr std::size_t start = 21, width = 13;
  if (block.lines.size() < start + width) return {};
  std::string_view field = block.lines.substr(start, width);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

void BinEnd::set(const ValueBlock& block) {
  x.assign(block.xText);
  fraction.assign(fractionText(block));
  exponent = block.exponent;
}

Bin Bin::of(const ValueBlock& block) {
  Bin b;
  b.values = 1;
  for (int p = 0; p < probeCount; ++p) ++b.counts[3 * p + binVerdictIndex(p, block.verdicts[p])];
  b.firstLevel = b.lastLevel = b.minLevel = b.maxLevel = ulpLevel(block);
  b.minExponent = b.maxExponent = block.exponent;
  b.firstLine = block.line;
  b.first.set(block);
  b.last = b.first;
  return b;
}

// The next value, in place: the common case, without a bin between.
void Bin::add(const ValueBlock& block) {
  ++values;
  for (int p = 0; p < probeCount; ++p) ++counts[3 * p + binVerdictIndex(p, block.verdicts[p])];
  const int level = ulpLevel(block);
  lastLevel = level;
  minLevel = std::min(minLevel, level);
  maxLevel = std::max(maxLevel, level);
  minExponent = std::min(minExponent, block.exponent);
  maxExponent = std::max(maxExponent, block.exponent);
  last.set(block);
}

void Bin::append(const Bin& next) {
  values += next.values;
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += next.counts[i];
  lastLevel = next.lastLevel;
  minLevel = std::min(minLevel, next.minLevel);
  maxLevel = std::max(maxLevel, next.maxLevel);
  minExponent = std::min(minExponent, next.minExponent);
  maxExponent = std::max(maxExponent, next.maxExponent);
  last = next.last;
}

// Sets `to` to `text` in place when they are as long (x as printed mostly
// is), without the string's general replacement, as it is done for every
// value.
namespace {
void setText(std::string& to, std::string_view text) {
  if (!text.empty() && to.size() == text.size()) std::memcpy(to.data(), text.data(), text.size());
  else to.assign(text);
}
}  // namespace

// Ranges after the drawn ones are counted, not kept, so that a file of
// many ranges makes no larger a page.
void PageGatherer::rangeStarted(std::int64_t line) {
  if (ranges_.size() == maxDrawnRanges) {
    ++undrawnRanges_;
    return;
  }
  PageRange range;
  range.startLine = line;
  ranges_.push_back(std::move(range));
}

void PageGatherer::valueRead(const ValueBlock& block) {
  if (undrawnRanges_ > 0) {
    ++undrawnValues_;
    return;
  }
  ++drawnValues_;
  PageRange& range = ranges_.back();
  if (range.counts.values == 0) range.firstX = block.xText;
  setText(range.lastX, block.xText);
  const std::uint64_t index = range.counts.values;
  range.counts.add(block.verdicts);
  if (!detailStopped_) keepDetail(range, block, index);
  addToEdge(range, block, index);
  addToBins(range, block, index);
  addMark(range, block, index);
  range.endOffset = block.endOffset;
  range.endLine = block.lastLine;
}

// The value where the detail stopped starts the edge; the values after it
// join it up to the end of its bin.
void PageGatherer::addToEdge(PageRange& range, const ValueBlock& block, std::uint64_t index) {
  if (!detailStopped_ || range.detail.values == 0 || index < range.detail.values) return;
  if (!range.hasEdge) {
    range.hasEdge = true;
    range.edge = Bin::of(block);
  } else if (index < range.edgeEnd()) {
    range.edge.add(block);
  }
}

// Like the bins: when all ranges hold too many marks, the range with the
// most keeps every other one, at twice the spacing.
void PageGatherer::addMark(PageRange& range, const ValueBlock& block, std::uint64_t index) {
  if ((index & (range.markSpacing - 1)) != 0) return;  // a power of two: no division a value
  const std::string_view valueLine = block.lines.substr(0, block.lines.find('\n'));
  range.marks.push_back({block.offset, block.line, fingerprint(valueLine)});
  if (++markCount_ <= maxMarks) return;
  PageRange* widest = &range;
  for (PageRange& r : ranges_)
    if (r.marks.size() > widest->marks.size()) widest = &r;
  std::vector<Mark>& marks = widest->marks;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < marks.size(); i += 2) marks[kept++] = marks[i];
  markCount_ -= marks.size() - kept;
  marks.resize(kept);
  // Without this each range would keep the room of its most marks, and
  // many ranges would hold several times what they use.
  marks.shrink_to_fit();
  widest->markSpacing *= 2;
}

void PageGatherer::addToBins(PageRange& range, const ValueBlock& block, std::uint64_t index) {
  if ((index & (range.binSize - 1)) != 0) {  // a power of two: no division a value
    range.bins.back().add(block);
    return;
  }
  range.bins.push_back(Bin::of(block));
  if (++binCount_ <= maxBins) return;
  // The range with the most bins gives up half of them.
  PageRange* widest = &range;
  for (PageRange& r : ranges_)
    if (r.bins.size() > widest->bins.size()) widest = &r;
  joinBinPairs(*widest);
}

void PageGatherer::joinBinPairs(PageRange& range) {
  // The edge's bin grows by its right neighbour when that is its partner.
  if (range.hasEdge) {
    const std::size_t holding = range.detail.values / range.binSize;
    if (holding % 2 == 0 && holding + 1 < range.bins.size()) range.edge.append(range.bins[holding + 1]);
  }
  const std::size_t before = range.bins.size();
  joinNeighbourPairs(range.bins);
  range.bins.shrink_to_fit();  // as for the marks
  binCount_ -= before - range.bins.size();
  range.binSize *= 2;
}

void PageGatherer::keepDetail(PageRange& range, const ValueBlock& block, std::uint64_t index) {
  RangeDetail& d = range.detail;
  if (index == 0) d.linesStart = linesMade_;
  const std::size_t before = d.verdicts.size() + d.steps.size();
  const std::size_t stepsBefore = d.steps.size();
  const bool newChunk = index % valuesPerChunk == 0;
  if (newChunk) encoder_.startChunk(block.line);
  valueLines_.truncate(0);
  encoder_.encode(block, dictionary_, valueLines_);
  const int level = ulpLevel(block);
  if (index == 0 || level != d.lastLevel || block.exponent != d.lastExponent) {
    d.steps.unsignedNumber(index - d.lastStepIndex);
    d.steps.signedNumber(level);
    d.steps.signedNumber(block.exponent);
    d.lastStepIndex = index;
    d.lastLevel = level;
    d.lastExponent = block.exponent;
  }
  const std::size_t grown = d.verdicts.size() + 1 + d.steps.size() - before + valueLines_.size() +
                            (newChunk ? 2 * sizeof(std::uint64_t) : 0);
  if (detailBytes_ + grown > budget_) {
    d.steps.truncate(stepsBefore);
    detailStopped_ = true;
    return;
  }
  detailBytes_ += grown;
  if (newChunk) {
    d.chunkStarts.push_back(d.linesLength);
    d.chunkLines.push_back(block.line);
  }
  if (linesOut_ != nullptr) linesOut_->linesMade(valueLines_.bytes());
  else heldLines_.append(valueLines_);
  d.linesLength += valueLines_.size();
  linesMade_ += valueLines_.size();
  std::uint8_t verdicts = 0;
  for (int p = 0; p < probeCount; ++p)
    verdicts |= static_cast<std::uint8_t>(static_cast<int>(block.verdicts[p]) << (2 * p));
  d.verdicts.byte(verdicts);
  ++d.values;
}

}  // namespace plot::page
