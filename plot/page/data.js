// The page's script, first part: its geometry and colours, the data the
// writer embedded (bytes, texts, bins in levels, ULP steps).
// The parts are joined in the order of plot/CMakeLists.txt, inside one
// function that template.html opens.
const scriptStarted = performance.now();

// ---- Geometry and colours, as in the SVG picture --------------------------

const plotLeft = 130;
const stairTop = 8, stairHeight = 120, stairPad = 16, zeroBand = 16;
const rowsTop = stairTop + stairHeight + 14;
const rowHeight = 22, rowGap = 6, probeCount = 3;
const rowsHeight = probeCount * rowHeight + (probeCount - 1) * rowGap;
const axisTop = rowsTop + rowsHeight;
const canvasHeight = axisTop + 44;
const zeroUlpLevel = -1000;
const minWidthForGaps = 5, maxTicks = 6, minLabelSpacing = 16;
const colours = ['#173a7a', '#f2c300', '#e0640a'];
const probeLabels = ['x1 = x + ULP', 'x2 = x + ULP/2', 'x3 = x + ULP/4'];
const keyMeanings = ['greater: the sum is above x', 'equal: the sum rounded back to x',
  'less: below x (a subnormal x: the sum is flushed to zero)', 'not written (x3 only when x2 > x)'];
const keyClasses = ['g', 'e', 'l', 'n'];
const family = "'DejaVu Sans', Verdana, Arial, sans-serif";
const font = '11px ' + family;
const monoFont = "11px 'DejaVu Sans Mono', Menlo, Consolas, monospace";
const minus = '\u2212';

// ---- The data ------------------------------------------------------------

const meta = JSON.parse(document.getElementById('ulpx-meta').textContent);
const bytes = pageBytes(base64Bytes(document.getElementById('ulpx-lines').textContent),
  base64Bytes(document.getElementById('ulpx-data').textContent));

// The values' lines, written first as the file streamed by, then the rest
// of the data; the writer counts the rest's sections from its own start.
function pageBytes(lines, rest) {
  const joined = new Uint8Array(lines.length + rest.length);
  joined.set(lines);
  joined.set(rest, lines.length);
  const shift = (section) => { section[0] += lines.length; };
  for (const range of meta.ranges) [range.bins, range.marks, range.edge, range.verdicts, range.steps].forEach(shift);
  shift(meta.dictionary);
  return joined;
}

// The browser's own decoder where it has one (it is several times faster),
// else atob.
function base64Bytes(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text.trim());
  const raw = atob(text.trim());
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
  return out;
}

// Reads the writer's varints and texts (byte_writer.h).
class ByteReader {
  constructor(at, end) { this.at = at; this.end = end; }
  byte() { return bytes[this.at++]; }
  unsigned() {
    let n = 0, scale = 1, b;
    do {
      b = bytes[this.at++];
      n += (b & 127) * scale;
      scale *= 128;
    } while (b & 128);
    return n;
  }
  signed() {
    const u = this.unsigned();
    return u % 2 === 1 ? -(u + 1) / 2 : u / 2;
  }
  text() {
    const length = this.unsigned();
    const s = asciiText(this.at, this.at + length);
    this.at += length;
    return s;
  }
}

function asciiText(from, to) {
  let s = '';
  for (let at = from; at < to; at += 8192)
    s += String.fromCharCode.apply(null, bytes.subarray(at, Math.min(to, at + 8192)));
  return s;
}

function readerOf(section) { return new ByteReader(section[0], section[0] + section[1]); }

const dictionary = readDictionary();

// The rest fields' texts, as bytes.
function readDictionary() {
  const r = readerOf(meta.dictionary);
  const entries = [];
  for (let n = r.unsigned(); n > 0; n--) {
    const length = r.unsigned();
    entries.push(bytes.subarray(r.at, r.at + length));
    r.at += length;
  }
  return entries;
}

// ---- Summaries in levels -------------------------------------------------

// Bins of one size: per bin its value count, the 9 verdict counts (per probe
// greater, equal, and less or not written), ULP levels and exponents; and,
// where the file's bins give them, the line of its first value and its
// first and last x as the file prints them (else null: the values' own
// lines have them).
function newLevel(size, count, withEnds) {
  return {
    size, count, values: new Float64Array(count), counts: new Float64Array(9 * count),
    firstLevel: new Int32Array(count), lastLevel: new Int32Array(count),
    minLevel: new Int32Array(count), maxLevel: new Int32Array(count),
    minExp: new Int32Array(count), maxExp: new Int32Array(count),
    firstLine: withEnds ? new Float64Array(count) : null,
    firstX: withEnds ? new Array(count) : null, lastX: withEnds ? new Array(count) : null,
  };
}

// One end of a bin: x and fraction(x) as printed, and the exponent.
function readBinEnd(r) {
  const x = r.text(), fraction = r.text();
  return { x, fraction, exponent: r.signed() };
}

// Bin `i` of `level` from the writer's bytes (writer.cpp, writeBin), its
// first line a change from `line`; returns its two ends.
function readBin(r, level, i, line) {
  level.values[i] = r.unsigned();
  for (let k = 0; k < 9; k++) level.counts[9 * i + k] = r.unsigned();
  level.firstLevel[i] = r.signed(); level.lastLevel[i] = r.signed();
  level.minLevel[i] = r.signed(); level.maxLevel[i] = r.signed();
  level.minExp[i] = r.signed(); level.maxExp[i] = r.signed();
  level.firstLine[i] = line + r.signed();
  const first = readBinEnd(r), last = readBinEnd(r);
  level.firstX[i] = first.x;
  level.lastX[i] = last.x;
  return { first, last };
}

function readBins(range) {
  const level = newLevel(range.binSize, range.binCount, true);
  range.binEnds = new Array(range.binCount);
  const r = readerOf(range.bins);
  let line = range.startLine;
  for (let i = 0; i < range.binCount; i++) {
    range.binEnds[i] = readBin(r, level, i, line);
    line = level.firstLine[i];
  }
  return level;
}

// The values after the detail up to the end of the bin that holds its
// last value, as a level of one bin that starts there; null when the
// detail does not stop inside the range.
function readEdge(range) {
  if (range.edge[1] === 0) return null;
  const level = newLevel(0, 1, true);
  const ends = readBin(readerOf(range.edge), level, 0, range.startLine);
  level.start = range.detailValues;
  level.end = level.start + level.values[0];
  level.ends = ends;
  return level;
}

// The level above: neighbours joined in pairs.
function joinedLevel(below) {
  const withEnds = below.firstX !== null;
  const up = newLevel(below.size * 2, Math.ceil(below.count / 2), withEnds);
  for (let i = 0; i < up.count; i++) {
    const a = 2 * i, b = Math.min(2 * i + 1, below.count - 1);
    up.values[i] = below.values[a] + (b !== a ? below.values[b] : 0);
    for (let k = 0; k < 9; k++)
      up.counts[9 * i + k] = below.counts[9 * a + k] + (b !== a ? below.counts[9 * b + k] : 0);
    up.firstLevel[i] = below.firstLevel[a];
    up.lastLevel[i] = below.lastLevel[b];
    up.minLevel[i] = Math.min(below.minLevel[a], below.minLevel[b]);
    up.maxLevel[i] = Math.max(below.maxLevel[a], below.maxLevel[b]);
    up.minExp[i] = Math.min(below.minExp[a], below.minExp[b]);
    up.maxExp[i] = Math.max(below.maxExp[a], below.maxExp[b]);
    if (!withEnds) continue;
    up.firstLine[i] = below.firstLine[a];
    up.firstX[i] = below.firstX[a];
    up.lastX[i] = below.lastX[b];
  }
  return up;
}

function buildLevels(range) {
  const levels = [readBins(range)];
  while (levels[levels.length - 1].count > 1) levels.push(joinedLevel(levels[levels.length - 1]));
  return levels;
}

// Where the ULP level or the exponent changes, over the detailed values.
function readSteps(range) {
  const r = readerOf(range.steps);
  const at = [], level = [], exponent = [];
  let index = 0;
  while (r.at < r.end) {
    index += r.unsigned();
    at.push(index);
    level.push(r.signed());
    exponent.push(r.signed());
  }
  return { at, level, exponent };
}

// Bins of `size` values over the detailed values, made from their
// verdicts and steps, for views between single values and the file's bins.
function detailLevel(range, size) {
  const count = Math.ceil(range.detailValues / size);
  const level = newLevel(size, count, false);
  const s = range.stepsOf, base = range.verdictsAt, counts = level.counts;
  let stepAt = 0;
  for (let i = 0; i < count; i++) {
    const from = i * size, end = Math.min(range.detailValues, from + size);
    level.values[i] = end - from;
    for (let index = from; index < end; index++) {
      const b = bytes[base + index], v3 = (b >> 4) & 3;
      counts[9 * i + (b & 3)]++;
      counts[9 * i + 3 + ((b >> 2) & 3)]++;
      counts[9 * i + 6 + (v3 === 3 ? 2 : v3)]++;
    }
    while (stepAt + 1 < s.at.length && s.at[stepAt + 1] <= from) stepAt++;
    level.firstLevel[i] = level.minLevel[i] = level.maxLevel[i] = s.level[stepAt];
    level.minExp[i] = level.maxExp[i] = s.exponent[stepAt];
    for (let k = stepAt + 1; k < s.at.length && s.at[k] < end; k++) {
      level.minLevel[i] = Math.min(level.minLevel[i], s.level[k]);
      level.maxLevel[i] = Math.max(level.maxLevel[i], s.level[k]);
      level.minExp[i] = Math.min(level.minExp[i], s.exponent[k]);
      level.maxExp[i] = Math.max(level.maxExp[i], s.exponent[k]);
      stepAt = k;
    }
    level.lastLevel[i] = s.level[stepAt];
  }
  return level;
}

// The smallest of these levels; single values are drawn one by one below it.
const smallestDetailBin = 16;

function buildDetailLevels(range) {
  const levels = [];
  if (range.detailValues === 0 || range.binSize <= smallestDetailBin) return levels;
  levels.push(detailLevel(range, smallestDetailBin));
  while (levels[levels.length - 1].size * 2 < range.binSize) levels.push(joinedLevel(levels[levels.length - 1]));
  return levels;
}

function prepareRange(range, number) {
  range.number = number;
  range.levels = buildLevels(range);
  range.stepsOf = readSteps(range);
  range.verdictsAt = range.verdicts[0];
  range.detailLevels = buildDetailLevels(range);
  range.chunks = new Map();
  range.markTable = readMarks(range);
  range.edgeLevel = readEdge(range);
}
