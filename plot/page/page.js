// The interactive page's script: reads the data the writer embedded, draws
// each range as a panel on a canvas from summaries in levels, and answers
// zoom, pan, hover, the go-to box and the address.
'use strict';
(function () {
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
const bytes = base64Bytes(document.getElementById('ulpx-data').textContent);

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
// greater, equal, and less or not written), ULP levels and exponents.
function newLevel(size, count) {
  return {
    size, count, values: new Float64Array(count), counts: new Float64Array(9 * count),
    firstLevel: new Int32Array(count), lastLevel: new Int32Array(count),
    minLevel: new Int32Array(count), maxLevel: new Int32Array(count),
    minExp: new Int32Array(count), maxExp: new Int32Array(count),
  };
}

function readBins(range) {
  const level = newLevel(range.binSize, range.binCount);
  range.binX = new Array(range.binCount);
  range.binLine = new Float64Array(range.binCount);
  const r = readerOf(range.bins);
  let line = range.startLine;
  for (let i = 0; i < range.binCount; i++) {
    level.values[i] = r.unsigned();
    for (let k = 0; k < 9; k++) level.counts[9 * i + k] = r.unsigned();
    level.firstLevel[i] = r.signed(); level.lastLevel[i] = r.signed();
    level.minLevel[i] = r.signed(); level.maxLevel[i] = r.signed();
    level.minExp[i] = r.signed(); level.maxExp[i] = r.signed();
    line += r.signed();
    range.binLine[i] = line;
    range.binX[i] = r.text();
  }
  return level;
}

// The level above: neighbours joined in pairs.
function joinedLevel(below) {
  const up = newLevel(below.size * 2, Math.ceil(below.count / 2));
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
  const level = newLevel(size, count);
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
  range.binXNumber = range.binX.map(xNumber);
}

// ---- The values' own lines (value_codec.h) -------------------------------

const sameChange = 0, newChange = 1, literal = 2;
const hasX3Flag = 1, lineStepFollowsFlag = 2, allOpsZeroFlag = 4;
const maxCachedChunks = 48;
const longestLine = 256;

// A field as bytes, with where its digits stand and what they read as.
function newSlot() {
  return { bytes: new Uint8Array(longestLine), length: 0, places: new Int16Array(longestLine), count: 0, digits: 0, change: 0 };
}

function setSlotBytes(slot, from, length) {
  slot.bytes.set(bytes.subarray(from, from + length));
  slot.length = length;
  slot.count = 0;
  slot.digits = 0;
  for (let i = 0; i < length; i++) {
    const c = slot.bytes[i] - 48;
    if (c < 0 || c > 9) continue;
    slot.places[slot.count++] = i;
    slot.digits = slot.digits * 10 + c;
  }
}

// Writes the slot's number into its digit places, from the right.
function writeDigits(slot) {
  let n = slot.digits;
  for (let k = slot.count - 1; k >= 0; k--) {
    const d = n % 10;
    slot.bytes[slot.places[k]] = 48 + d;
    n = (n - d) / 10;
  }
}

function numberField(slot, op, r) {
  if (op === literal) {
    const length = r.unsigned();
    setSlotBytes(slot, r.at, length);
    r.at += length;
    slot.change = 0;
    return;
  }
  if (op === newChange) slot.change = r.signed();
  else if (op !== sameChange) slot.change = 0;
  if (slot.change !== 0) {
    slot.digits += slot.change;
    writeDigits(slot);
  }
}

function restField(slot, op, r) {
  if (op === 1) {
    const entry = dictionary[r.unsigned()];
    slot.bytes.set(entry);
    slot.length = entry.length;
  } else if (op === 2) {
    const length = r.unsigned();
    slot.bytes.set(bytes.subarray(r.at, r.at + length));
    slot.length = length;
    r.at += length;
  }
}

// A reader of one chunk's values, from its first on.
function chunkCursor(range, chunk) {
  const starts = range.chunkStarts;
  const base = range.lines[0];
  const end = chunk + 1 < starts.length ? base + starts[chunk + 1] : base + range.lines[1];
  const slots = [];
  for (let s = 0; s < 12; s++) slots.push(newSlot());
  return { r: new ByteReader(base + starts[chunk], end), slots, line: range.chunkLines[chunk], step: 0, next: 0 };
}

const valueBytes = new Uint8Array(4 * (longestLine + 1));

// Reads the cursor's next value; its lines as text only when asked.
function readValue(cursor, wantText) {
  const r = cursor.r, slots = cursor.slots;
  const flags = r.byte();
  if (flags & lineStepFollowsFlag) cursor.step = r.signed();
  cursor.line += cursor.step;
  cursor.next++;
  const lineCount = flags & hasX3Flag ? 4 : 3;
  let ops = 0;
  if (!(flags & allOpsZeroFlag)) {
    const opBytes = Math.ceil(6 * lineCount / 8);
    for (let b = 0; b < opBytes; b++) ops |= r.byte() << (8 * b);
  }
  let length = 0;
  for (let l = 0; l < lineCount; l++) {
    if (wantText && l > 0) valueBytes[length++] = 10;
    for (let f = 0; f < 3; f++) {
      const s = 3 * l + f, slot = slots[s];
      const op = (ops >>> (2 * s)) & 3;
      if (f < 2) numberField(slot, op, r); else restField(slot, op, r);
      if (!wantText) continue;
      valueBytes.set(slot.bytes.subarray(0, slot.length), length);
      length += slot.length;
    }
  }
  return wantText ? String.fromCharCode.apply(null, valueBytes.subarray(0, length)) : '';
}

// The chunk's values read so far, kept for the latest chunks asked for.
function chunkOf(range, chunk) {
  let found = range.chunks.get(chunk);
  if (found) {
    range.chunks.delete(chunk);
  } else {
    found = { cursor: null, texts: new Map() };
    if (range.chunks.size >= maxCachedChunks) range.chunks.delete(range.chunks.keys().next().value);
  }
  range.chunks.set(chunk, found);
  return found;
}

// The value's lines and line number; null beyond the detail.
function valueLines(range, index) {
  if (index >= range.detailValues) return null;
  const chunk = Math.floor(index / meta.valuesPerChunk), i = index % meta.valuesPerChunk;
  const c = chunkOf(range, chunk);
  const known = c.texts.get(i);
  if (known) return known;
  if (!c.cursor || c.cursor.next > i) c.cursor = chunkCursor(range, chunk);
  while (c.cursor.next < i) readValue(c.cursor, false);
  const value = { text: readValue(c.cursor, true), line: c.cursor.line };
  c.texts.set(i, value);
  return value;
}

// x as the file prints it, for the value `index`.
function xTextOf(range, index) {
  if (index >= range.values - 1) return range.lastX;
  if (index % range.binSize === 0) return range.binX[index / range.binSize];
  const v = valueLines(range, index);
  if (v) return v.text.substring(3, 17).trim();
  return range.binX[Math.floor(index / range.binSize)];
}

// ---- What a view shows ---------------------------------------------------

function verdictClass(probe, k) { return k < 2 ? k : probe < 2 ? 2 : 3; }

function newCell(x0, first) {
  return resetCell({ counts: new Float64Array(9) }, x0, first);
}

function resetCell(cell, x0, first) {
  cell.x0 = cell.x1 = x0;
  cell.first = cell.end = first;
  cell.values = 0;
  cell.counts.fill(0);
  cell.firstLevel = cell.lastLevel = 0;
  cell.minLevel = cell.minExp = Infinity;
  cell.maxLevel = cell.maxExp = -Infinity;
  cell.single = false;
  return cell;
}

// The cells of one panel's last drawing, used again by the next one so
// that a step allocates next to nothing.
function cellFrom(pool, used, x0, first) {
  if (used < pool.length) return resetCell(pool[used], x0, first);
  const cell = newCell(x0, first);
  pool.push(cell);
  return cell;
}

function addToCell(cell, unit) {
  if (cell.values === 0) cell.firstLevel = unit.firstLevel;
  cell.lastLevel = unit.lastLevel;
  cell.values += unit.values;
  for (let k = 0; k < 9; k++) cell.counts[k] += unit.counts[k];
  cell.minLevel = Math.min(cell.minLevel, unit.minLevel);
  cell.maxLevel = Math.max(cell.maxLevel, unit.maxLevel);
  cell.minExp = Math.min(cell.minExp, unit.minExp);
  cell.maxExp = Math.max(cell.maxExp, unit.maxExp);
  cell.end = unit.start + unit.values;
}

// One value of the detail as a unit of one.
function valueUnit(range, index, unit, stepAt) {
  const b = bytes[range.verdictsAt + index];
  unit.start = index; unit.values = 1;
  unit.counts.fill(0);
  unit.counts[b & 3] = 1;
  unit.counts[3 + ((b >> 2) & 3)] = 1;
  const v3 = (b >> 4) & 3;
  unit.counts[6 + (v3 === 3 ? 2 : v3)] = 1;
  const s = range.stepsOf;
  unit.firstLevel = unit.lastLevel = unit.minLevel = unit.maxLevel = s.level[stepAt];
  unit.minExp = unit.maxExp = s.exponent[stepAt];
}

// A bin that begins among values already drawn one by one: its share
// after them, its counts in proportion.
function trimUnit(unit, start) {
  const kept = unit.start + unit.values - start;
  for (let k = 0; k < 9; k++) unit.counts[k] *= kept / unit.values;
  unit.start = start;
  unit.values = kept;
}

// One more value of the detail in a cell that already has some: the
// common case of a view of many values a pixel, without a unit between.
function addValueToCell(cell, range, index, stepAt) {
  const b = bytes[range.verdictsAt + index], v3 = (b >> 4) & 3;
  const counts = cell.counts, s = range.stepsOf;
  counts[b & 3]++;
  counts[3 + ((b >> 2) & 3)]++;
  counts[6 + (v3 === 3 ? 2 : v3)]++;
  cell.values++;
  const level = s.level[stepAt], exponent = s.exponent[stepAt];
  cell.lastLevel = level;
  if (level < cell.minLevel) cell.minLevel = level;
  if (level > cell.maxLevel) cell.maxLevel = level;
  if (exponent < cell.minExp) cell.minExp = exponent;
  if (exponent > cell.maxExp) cell.maxExp = exponent;
  cell.end = index + 1;
}

function binUnit(level, i, unit) {
  unit.start = i * level.size; unit.values = level.values[i];
  for (let k = 0; k < 9; k++) unit.counts[k] = level.counts[9 * i + k];
  unit.firstLevel = level.firstLevel[i]; unit.lastLevel = level.lastLevel[i];
  unit.minLevel = level.minLevel[i]; unit.maxLevel = level.maxLevel[i];
  unit.minExp = level.minExp[i]; unit.maxExp = level.maxExp[i];
}

function stepIndexAt(steps, index) {
  let lo = 0, hi = steps.at.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (steps.at[mid] <= index) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// The cells of a view: the finest units at hand (each value while it has
// its detail and the view needs it, else bins of the level that fits),
// gathered a pixel column at a time.
function cellsOf(range, view, width, pool) {
  const perPixel = (view.to - view.from) / width;
  const xOf = (index) => (index - view.from) / perPixel;
  const cells = [];
  let cell = null, column = -Infinity;
  const unit = newCell(0, 0);
  const take = () => {
    const c = Math.floor(xOf(unit.start));
    if (cell === null || c !== column || unit.values > perPixel) {
      if (cell) cells.push(cell);
      cell = cellFrom(pool, cells.length, Math.max(0, xOf(unit.start)), unit.start);
      column = c;
    }
    addToCell(cell, unit);
    cell.x1 = Math.min(width, xOf(unit.start + unit.values));
  };
  const first = Math.max(0, Math.floor(view.from));
  const last = Math.min(range.values, Math.ceil(view.to));
  let index = first;
  const useValues = perPixel < range.binSize;
  const detailLevels = range.detailLevels.filter((l) => l.size <= perPixel);
  if (useValues && index < range.detailValues && detailLevels.length > 0) {
    const level = detailLevels[detailLevels.length - 1];
    const end = Math.min(last, range.detailValues);
    for (let i = Math.floor(index / level.size); i < level.count && i * level.size < end; i++) {
      binUnit(level, i, unit);
      if (unit.start < index) trimUnit(unit, index);
      take();
    }
    index = Math.max(index, Math.min(range.detailValues, Math.ceil(end / level.size) * level.size));
  } else if (useValues && index < range.detailValues) {
    let stepAt = stepIndexAt(range.stepsOf, index);
    const end = Math.min(last, range.detailValues);
    for (; index < end; index++) {
      while (stepAt + 1 < range.stepsOf.at.length && range.stepsOf.at[stepAt + 1] <= index) stepAt++;
      if (cell !== null && Math.floor(xOf(index)) === column && perPixel >= 1) {
        addValueToCell(cell, range, index, stepAt);
        cell.x1 = Math.min(width, xOf(index + 1));
        continue;
      }
      valueUnit(range, index, unit, stepAt);
      take();
    }
  }
  let levelNo = 0;
  while (levelNo + 1 < range.levels.length && range.levels[levelNo + 1].size <= perPixel) levelNo++;
  const level = range.levels[levelNo];
  for (let i = Math.floor(index / level.size); i < level.count && i * level.size < last; i++) {
    binUnit(level, i, unit);
    if (unit.start + unit.values <= index) continue;
    if (unit.start < index) trimUnit(unit, index);
    take();
  }
  if (cell) cells.push(cell);
  for (const c of cells) c.single = c.values === 1;
  return { cells, perPixel, level: levelNo, missingDetail: useValues && last > range.detailValues };
}

// ---- Drawing a panel -------------------------------------------------------

function hatchPattern(context) {
  const tile = document.createElement('canvas');
  tile.width = tile.height = 6;
  const t = tile.getContext('2d');
  t.fillStyle = '#fff';
  t.fillRect(0, 0, 6, 6);
  t.strokeStyle = '#8c8c8c';
  t.lineWidth = 1.2;
  t.beginPath();
  t.moveTo(0, 6); t.lineTo(6, 0); t.moveTo(-1, 1); t.lineTo(1, -1); t.moveTo(5, 7); t.lineTo(7, 5);
  t.stroke();
  return context.createPattern(tile, 'repeat');
}

// The vertical scale of the staircase, over the whole range.
function ulpScale(range) {
  let low = Infinity, high = -Infinity, hasZero = false;
  for (let i = 0; i < range.levels[0].count; i++) {
    for (const l of [range.levels[0].minLevel[i], range.levels[0].maxLevel[i]]) {
      if (l === zeroUlpLevel) { hasZero = true; continue; }
      low = Math.min(low, l); high = Math.max(high, l);
    }
  }
  const hasNonZero = low <= high;
  if (!hasNonZero) low = high = 0;
  const y = (level) => {
    if (level === zeroUlpLevel) return stairTop + stairHeight - zeroBand / 2;
    const usable = stairHeight - 2 * stairPad - (hasZero ? zeroBand : 0);
    if (high === low) return stairTop + stairPad + usable / 2;
    return stairTop + stairPad + usable * (high - level) / (high - low);
  };
  return { low, high, hasZero, hasNonZero, y };
}

function rowTop(probe) { return rowsTop + probe * (rowHeight + rowGap); }

function paintUlpAxis(g, panel) {
  const s = panel.scale;
  g.font = font; g.textAlign = 'end'; g.fillStyle = '#222';
  const label = (level) => {
    const y = s.y(level);
    g.fillStyle = '#e3e3e3'; g.fillRect(plotLeft, y - 0.5, panel.width, 1);
    g.fillStyle = '#555'; g.fillRect(plotLeft - 4, y - 0.5, 4, 1);
    g.fillStyle = '#222';
    const e = level < 0 ? minus + (-level) : String(level);
    g.font = '8px ' + family;
    g.fillText(e, plotLeft - 7, y - 1);
    const w = g.measureText(e).width;
    g.font = font;
    g.fillText('2', plotLeft - 7 - w, y + 4);
  };
  if (s.hasNonZero) {
    const span = s.high - s.low;
    const perLevel = span === 0 ? 0 : (s.y(s.low) - s.y(s.high)) / span;
    const every = span === 0 ? 1 : Math.max(1, Math.ceil(minLabelSpacing / perLevel));
    for (let level = s.high; level >= s.low; level -= every) {
      if (level !== s.low && (level - s.low) * perLevel < minLabelSpacing) continue;
      label(level);
    }
    if (span % every !== 0) label(s.low);
  }
  if (s.hasZero) {
    const y = s.y(zeroUlpLevel);
    g.fillStyle = '#555'; g.fillRect(plotLeft - 4, y - 0.5, 4, 1);
    g.fillStyle = '#222'; g.fillText('0', plotLeft - 7, y + 4);
  }
  g.fillStyle = '#555';
  g.fillText('ULP(x)', plotLeft - 60, stairTop + 16);
  g.fillText('log\u2082 scale', plotLeft - 60, stairTop + 30);
}

function paintStaircase(g, panel, cells) {
  const s = panel.scale;
  const path = new Path2D();
  let y = 0;
  cells.forEach((c, i) => {
    const x0 = plotLeft + c.x0, x1 = plotLeft + c.x1;
    if (i === 0) { y = s.y(c.firstLevel); path.moveTo(x0, y); }
    else if (s.y(c.firstLevel) !== y) { y = s.y(c.firstLevel); path.lineTo(x0, y); }
    if (c.minLevel !== c.maxLevel || c.firstLevel !== c.lastLevel) {
      const mid = (x0 + x1) / 2;
      path.lineTo(mid, y);
      for (const l of [c.maxLevel, c.minLevel, c.lastLevel]) { y = s.y(l); path.lineTo(mid, y); }
    }
    path.lineTo(x1, y);
  });
  if (cells.length === 0) return;
  const area = new Path2D(path);
  area.lineTo(plotLeft + cells[cells.length - 1].x1, stairTop + stairHeight);
  area.lineTo(plotLeft + cells[0].x0, stairTop + stairHeight);
  area.closePath();
  g.fillStyle = '#dce6f2'; g.fill(area);
  paintBinades(g, panel, cells);
  g.strokeStyle = '#222'; g.lineWidth = 2; g.lineJoin = 'round'; g.stroke(path);
}

// Runs of cells of one exponent, labelled by it, dashed where one binade
// meets the next.
function paintBinades(g, panel, cells) {
  let runStart = 0, boundaries = 0;
  const one = (c) => c.minExp === c.maxExp;
  g.setLineDash([3, 3]); g.strokeStyle = '#9a9a9a'; g.lineWidth = 1;
  for (let i = 1; i <= cells.length; i++) {
    const same = i < cells.length && one(cells[i]) && one(cells[runStart]) &&
      cells[i].minExp === cells[runStart].minExp;
    if (same) continue;
    labelBinade(g, panel, cells[runStart], cells[i - 1]);
    if (i < cells.length && ++boundaries <= 40) {
      const x = Math.round(plotLeft + cells[i].x0) + 0.5;
      g.beginPath(); g.moveTo(x, stairTop); g.lineTo(x, stairTop + stairHeight); g.stroke();
    }
    runStart = i;
  }
  g.setLineDash([]);
}

function labelBinade(g, panel, first, last) {
  if (first.minExp !== first.maxExp) return;
  const width = last.x1 - first.x0;
  const e = String(Math.abs(first.minExp));
  const sign = first.minExp < 0 ? minus : '';
  let label;
  if (width >= 92) label = 'exponent ' + sign + e;
  else if (width >= 8 * (e.length + 1)) label = sign + e;
  else return;
  let y = panel.scale.y(first.firstLevel) - 6;
  if (y < stairTop + 12) y = panel.scale.y(first.firstLevel) + 15;
  g.font = '10px ' + family;
  g.fillStyle = '#333'; g.textAlign = 'center';
  g.fillText(label, plotLeft + (first.x0 + last.x1) / 2, y);
  g.font = font;
}

function paintRows(g, panel, cells, perPixel) {
  for (let p = 0; p < probeCount; p++) {
    for (const c of cells) paintCell(g, panel, c, p);
    g.strokeStyle = '#888'; g.lineWidth = 1;
    g.strokeRect(plotLeft + 0.5, rowTop(p) + 0.5, panel.width - 1, rowHeight - 1);
  }
  if (1 / perPixel >= minWidthForGaps) {
    g.fillStyle = '#fff';
    for (const c of cells) if (c.x0 > 0.5) g.fillRect(plotLeft + c.x0 - 0.5, rowsTop, 1, rowsHeight);
  }
}

// A cell split from the top down into each verdict's share.
function paintCell(g, panel, c, probe) {
  let y = rowTop(probe);
  const x0 = plotLeft + c.x0, w = Math.max(c.x1 - c.x0, 0.75);
  for (let k = 0; k < 3; k++) {
    const n = c.counts[3 * probe + k];
    if (n === 0) continue;
    const h = rowHeight * n / c.values;
    const kind = verdictClass(probe, k);
    g.fillStyle = kind === 3 ? panel.hatch : colours[kind];
    g.fillRect(x0, y, w, h);
    y += h;
  }
}

function paintAxis(g, panel, perPixel) {
  const range = panel.range, view = panel.view;
  g.font = monoFont; g.fillStyle = '#222';
  const kept = [];
  for (const t of candidateTicks(range, view, perPixel, panel.width)) {
    const w = g.measureText(t.label).width;
    const wanted = t.anchor === 'start' ? t.x : t.anchor === 'end' ? t.x - w : t.x - w / 2;
    // Labels stay within the plot's width, beside their tick if need be.
    const left = Math.max(-plotLeft / 2, Math.min(panel.width - w, wanted));
    if (kept.length && kept[kept.length - 1].right + 10 > left) continue;
    kept.push({ right: left + w });
    g.fillStyle = '#555'; g.fillRect(plotLeft + t.x - 0.5, axisTop, 1, 5);
    g.textAlign = 'start';
    g.fillStyle = '#222'; g.fillText(t.label, plotLeft + left, axisTop + 17);
  }
  g.font = font; g.fillStyle = '#555'; g.textAlign = 'center';
  g.fillText('x, by its place in the range (labels: x as the results file prints it)',
    plotLeft + panel.width / 2, axisTop + 34);
}

// Up to `maxTicks` labels: at the middle of values drawn alone, else at
// bin starts, chunk starts or values, whichever the view's width allows.
function candidateTicks(range, view, perPixel, width) {
  const ticks = [];
  const xOf = (index) => (index - view.from) / perPixel;
  const first = Math.max(0, Math.ceil(view.from - 0.5)), last = Math.min(range.values, Math.floor(view.to + 0.5)) - 1;
  if (last < first) return ticks;
  const span = last - first;
  const count = Math.min(maxTicks, span + 1);
  const snap = span / Math.max(1, count - 1) >= 2 * range.binSize ? range.binSize
    : span / Math.max(1, count - 1) >= 2 * meta.valuesPerChunk ? meta.valuesPerChunk : 1;
  const single = perPixel <= 1;
  for (let t = 0; t < count; t++) {
    let index = count === 1 ? first : Math.round(first + t * span / (count - 1));
    if (snap > 1) index = Math.min(last, Math.max(first, Math.round(index / snap) * snap));
    const x = single ? xOf(index + 0.5) : xOf(index);
    if (x < -0.5 || x > width + 0.5) continue;
    const anchor = single ? 'center' : t === 0 ? 'start' : t === count - 1 ? 'end' : 'center';
    ticks.push({ x: Math.max(0, Math.min(width, x)), label: xTextOf(range, index), anchor });
  }
  return ticks;
}

function drawPanel(panel) {
  const started = performance.now();
  const g = panel.context;
  g.setTransform(panel.ratio, 0, 0, panel.ratio, 0, 0);
  g.clearRect(0, 0, panel.cssWidth, canvasHeight);
  const shown = cellsOf(panel.range, panel.view, panel.width, panel.cellPool);
  panel.shown = shown;
  g.strokeStyle = '#888'; g.lineWidth = 1;
  g.strokeRect(plotLeft + 0.5, stairTop + 0.5, panel.width - 1, stairHeight - 1);
  paintUlpAxis(g, panel);
  g.save();
  g.beginPath(); g.rect(plotLeft, 0, panel.width, canvasHeight); g.clip();
  paintStaircase(g, panel, shown.cells);
  paintRows(g, panel, shown.cells, shown.perPixel);
  g.restore();
  for (let p = 0; p < probeCount; p++) {
    g.fillStyle = '#222'; g.font = font; g.textAlign = 'end';
    g.fillText(probeLabels[p], plotLeft - 8, rowTop(p) + 15);
  }
  paintAxis(g, panel, shown.perPixel);
  describeView(panel, shown);
  paintOverlay(panel);
  const took = performance.now() - started;
  timings.steps.push(took);
  if (timings.steps.length > 1000) timings.steps.shift();
}

// The line above the canvas: which values the view shows and how.
function describeView(panel, shown) {
  const range = panel.range, view = panel.view;
  const a = Math.max(0, Math.floor(view.from)) + 1, b = Math.min(range.values, Math.ceil(view.to));
  let text = 'showing values ' + numberText(a) + ' to ' + numberText(b) + ' of ' + numberText(range.values);
  text += shown.perPixel <= 1 ? '; each value is its own column'
    : '; each column sums up about ' + numberText(Math.round(shown.perPixel)) + ' values';
  panel.viewLine.textContent = text;
  panel.stop.hidden = !shown.missingDetail;
  if (shown.missingDetail) panel.stop.textContent = stopText(range, view);
}

function stopText(range, view) {
  const from = Math.max(range.detailValues, Math.floor(view.from));
  const to = Math.min(range.values, Math.ceil(view.to)) - 1;
  const kept = meta.ranges.slice(0, range.number - 1).reduce((n, r) => n + r.detailValues, 0) + range.detailValues;
  return 'The detail stops here: this page carries each value\u2019s lines only for the file\u2019s first ' +
    numberText(kept) + ' values (a budget of ' + (meta.detailBudget / 1048576) + ' MiB of detail); ' +
    'from value ' + numberText(range.detailValues + 1) + ' of this range on, it holds summaries in bins of ' +
    numberText(range.binSize) + ' values. To see each value here, run ulpexplore over the narrower range from ' +
    xTextOf(range, from) + ' to ' + xTextOf(range, Math.max(from, to)) + ' and draw that file.';
}

// Counts as the SVG picture writes them: plain digits.
function numberText(n) { return String(n); }

// ---- The overlay: hover mark and selection ------------------------------

function paintOverlay(panel) {
  const g = panel.overlayContext;
  g.setTransform(panel.ratio, 0, 0, panel.ratio, 0, 0);
  g.clearRect(0, 0, panel.cssWidth, canvasHeight);
  if (panel.selection) {
    const x0 = Math.min(panel.selection.a, panel.selection.b), x1 = Math.max(panel.selection.a, panel.selection.b);
    g.fillStyle = 'rgba(23,58,122,0.15)';
    g.fillRect(plotLeft + x0, stairTop, x1 - x0, axisTop - stairTop);
  }
  const c = panel.hoverCell;
  if (c) {
    g.fillStyle = 'rgba(0,0,0,0.12)';
    g.fillRect(plotLeft + c.x0, stairTop, Math.max(1, c.x1 - c.x0), axisTop - stairTop);
  }
}

// The cell under a point of the plot, if any.
function cellAt(panel, x) {
  const cells = panel.shown ? panel.shown.cells : [];
  let lo = 0, hi = cells.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (cells[mid].x1 <= x) lo = mid + 1;
    else if (cells[mid].x0 > x) hi = mid - 1;
    else return cells[mid];
  }
  return null;
}

function hoverText(panel, c) {
  const range = panel.range;
  if (c.single) {
    const v = valueLines(range, c.first);
    if (v) return 'value ' + numberText(c.first + 1) + ' of ' + numberText(range.values) + ', line ' + numberText(v.line) + '\n' + v.text;
  }
  const last = c.end - 1;
  let s = (c.values === 1 ? 'value ' + numberText(c.first + 1) : 'values ' + numberText(c.first + 1) + ' to ' + numberText(last + 1)) +
    ' of ' + numberText(range.values) + ', from line ' + numberText(lineNear(range, c.first)) +
    '\nx from ' + xTextOf(range, c.first) + ' to ' + xTextOf(range, last) +
    '\nexponent ' + c.minExp + (c.maxExp !== c.minExp ? ' to ' + c.maxExp : '');
  for (let p = 0; p < probeCount; p++) s += '\nx' + (p + 1) + ': ' + countsText(c.counts, p);
  if (c.end > range.detailValues) s += '\n(this page keeps no lines after value ' + numberText(range.detailValues) + ')';
  return s;
}

function lineNear(range, index) {
  const v = valueLines(range, index);
  return v ? v.line : range.binLine[Math.floor(index / range.binSize)];
}

function countsText(counts, probe) {
  const words = [meta.words[0], meta.words[1], probe < 2 ? meta.words[2] : meta.words[3]];
  return [0, 1, 2].map((k) => numberText(counts[3 * probe + k]) + ' ' + words[k]).join(', ');
}

function showHover(panel, x) {
  const c = x >= 0 && x < panel.width ? cellAt(panel, x) : null;
  panel.hoverCell = c;
  panel.hoverIndex = c ? c.first : -1;
  if (c) panel.info.textContent = hoverText(panel, c);
  paintOverlay(panel);
}

// ---- Views: zoom, pan, history, address ----------------------------------

// Milliseconds since the navigation started: the script's start (the
// HTML read up to it) and the end of the first drawing; each step's time.
const timings = { scriptStarted, firstView: 0, steps: [] };
const panels = [];
let activePanel = null;
let drawPending = new Set();

function wholeView(range) { return { from: 0, to: range.values }; }

function minSpan(range) { return Math.min(range.values, 4); }

function clampView(range, from, to) {
  let span = Math.max(minSpan(range), Math.min(range.values, to - from));
  from = Math.max(0, Math.min(range.values - span, from));
  return { from, to: from + span };
}

function setView(panel, view, remember) {
  if (remember) rememberView(panel);
  panel.view = clampView(panel.range, view.from, view.to);
  activePanel = panel;
  scheduleDraw(panel);
}

function rememberView(panel) {
  const h = panel.history;
  const last = h[h.length - 1];
  if (!last || last.from !== panel.view.from || last.to !== panel.view.to) h.push(panel.view);
  if (h.length > 200) h.shift();
}

function zoomAround(panel, x, factor) {
  const v = panel.view;
  const at = v.from + (v.to - v.from) * Math.max(0, Math.min(1, x / panel.width));
  const span = (v.to - v.from) * factor;
  const ratio = (at - v.from) / (v.to - v.from);
  setView(panel, { from: at - span * ratio, to: at - span * ratio + span }, false);
}

function panBy(panel, pixels) {
  const v = panel.view;
  const shift = pixels * (v.to - v.from) / panel.width;
  setView(panel, { from: v.from + shift, to: v.to + shift }, false);
}

function scheduleDraw(panel) {
  if (drawPending.size === 0) requestAnimationFrame(drawScheduled);
  drawPending.add(panel);
}

function drawScheduled() {
  const due = [...drawPending];
  drawPending = new Set();
  for (const p of due) {
    drawPanel(p);
    if (p.hoverX !== undefined && p.hoverX !== null) showHover(p, p.hoverX);
  }
  writeAddress();
}

function writeAddress() {
  const p = activePanel;
  if (!p) return;
  const from = Math.floor(p.view.from) + 1, to = Math.ceil(p.view.to);
  const hash = '#range=' + p.range.number + '&from=' + from + '&to=' + to;
  if (location.hash === hash) return;
  try { history.replaceState(null, '', hash); } catch (e) { location.replace(hash); }
  lastHash = location.hash;
}

let lastHash = '';

function readAddress() {
  if (location.hash === lastHash) return;
  lastHash = location.hash;
  const fields = new URLSearchParams(location.hash.replace(/^#/, ''));
  const number = parseInt(fields.get('range'), 10);
  const panel = panels.find((p) => p.range.number === number);
  if (!panel) return;
  const from = parseInt(fields.get('from'), 10), to = parseInt(fields.get('to'), 10);
  if (!(from >= 1 && to >= from)) return;
  setView(panel, { from: from - 1, to }, true);
  panel.stack.scrollIntoView({ block: 'nearest' });
}

// ---- Pointer, wheel and keys ---------------------------------------------

function plotX(panel, event) {
  const box = panel.overlay.getBoundingClientRect();
  return event.clientX - box.left - plotLeft;
}

function onWheel(panel, event) {
  event.preventDefault();
  const now = performance.now();
  if (now - panel.lastWheel > 600) rememberView(panel);
  panel.lastWheel = now;
  const delta = event.deltaMode === 1 ? event.deltaY * 16 : event.deltaMode === 2 ? event.deltaY * 400 : event.deltaY;
  zoomAround(panel, plotX(panel, event), Math.exp(Math.max(-3, Math.min(3, delta * 0.002))));
}

function onPointerDown(panel, event) {
  activePanel = panel;
  panel.overlay.setPointerCapture(event.pointerId);
  panel.pointers.set(event.pointerId, event.clientX);
  const x = plotX(panel, event);
  if (panel.pointers.size === 2) {
    panel.pinch = { span: pointerSpan(panel), view: panel.view, mid: pointerMid(panel) - panel.left() };
    panel.drag = null;
    return;
  }
  rememberView(panel);
  panel.drag = { x, view: panel.view, moved: false, select: event.shiftKey };
  if (event.shiftKey) panel.selection = { a: x, b: x };
}

function pointerSpan(panel) {
  const xs = [...panel.pointers.values()];
  return Math.max(1, Math.abs(xs[0] - xs[1]));
}
function pointerMid(panel) {
  const xs = [...panel.pointers.values()];
  return (xs[0] + xs[1]) / 2;
}

function onPointerMove(panel, event) {
  const x = plotX(panel, event);
  if (panel.pointers.has(event.pointerId)) panel.pointers.set(event.pointerId, event.clientX);
  if (panel.pinch && panel.pointers.size === 2) {
    const p = panel.pinch, v = p.view;
    const factor = p.span / pointerSpan(panel);
    const at = v.from + (v.to - v.from) * p.mid / panel.width;
    const span = (v.to - v.from) * factor;
    const shift = (pointerMid(panel) - panel.left() - p.mid) * span / panel.width;
    setView(panel, { from: at - span * p.mid / panel.width - shift, to: at - span * p.mid / panel.width - shift + span }, false);
    return;
  }
  const d = panel.drag;
  if (d) {
    if (Math.abs(x - d.x) > 3) d.moved = true;
    if (d.select) {
      panel.selection.b = Math.max(0, Math.min(panel.width, x));
      paintOverlay(panel);
    } else if (d.moved) {
      const shift = (d.x - x) * (d.view.to - d.view.from) / panel.width;
      setView(panel, { from: d.view.from + shift, to: d.view.to + shift }, false);
    }
    return;
  }
  panel.hoverX = x;
  showHover(panel, x);
}

function onPointerUp(panel, event) {
  panel.pointers.delete(event.pointerId);
  if (panel.pinch) {
    if (panel.pointers.size < 2) panel.pinch = null;
    return;
  }
  const d = panel.drag;
  panel.drag = null;
  if (!d) return;
  const x = plotX(panel, event);
  if (d.select && panel.selection) {
    const a = Math.min(panel.selection.a, panel.selection.b), b = Math.max(panel.selection.a, panel.selection.b);
    panel.selection = null;
    if (b - a > 2) {
      const v = panel.view, per = (v.to - v.from) / panel.width;
      setView(panel, { from: v.from + a * per, to: v.from + b * per }, false);
    } else {
      paintOverlay(panel);
    }
    return;
  }
  if (!d.moved) {
    panel.hoverX = x;
    showHover(panel, x);
  }
}

function onKey(event) {
  const panel = activePanel || panels[0];
  if (!panel || event.target.tagName === 'INPUT' || event.ctrlKey || event.metaKey || event.altKey) return;
  const key = event.key;
  if (key === '+' || key === '=') { rememberView(panel); zoomAround(panel, panel.width / 2, 0.5); }
  else if (key === '-' || key === '_') { rememberView(panel); zoomAround(panel, panel.width / 2, 2); }
  else if (key === 'ArrowLeft') { rememberView(panel); panBy(panel, -panel.width / 4); }
  else if (key === 'ArrowRight') { rememberView(panel); panBy(panel, panel.width / 4); }
  else if (key === '0' || key === 'Home') setView(panel, wholeView(panel.range), true);
  else if (key === 'Escape') {
    const back = panel.history.pop();
    if (back) { panel.view = back; scheduleDraw(panel); }
  } else return;
  event.preventDefault();
}

// ---- Go to x ---------------------------------------------------------------

// A number as typed: decimal (1.5, -2.5e-38) or hexadecimal (0x1p-126).
function typedNumber(text) {
  const t = text.trim();
  const hex = /^([+-]?)0x([0-9a-f]*)(?:\.([0-9a-f]*))?(?:p([+-]?\d+))?$/i.exec(t);
  if (hex) {
    const whole = hex[2] || '', fraction = hex[3] || '';
    if (whole === '' && fraction === '') return NaN;
    let n = 0;
    for (const c of whole + fraction) n = n * 16 + parseInt(c, 16);
    let exponent = (hex[4] ? parseInt(hex[4], 10) : 0) - 4 * fraction.length;
    while (exponent > 0) { const e = Math.min(exponent, 1000); n *= Math.pow(2, e); exponent -= e; }
    while (exponent < 0) { const e = Math.max(exponent, -1000); n *= Math.pow(2, e); exponent -= e; }
    return hex[1] === '-' ? -n : n;
  }
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$/.test(t)) return NaN;
  return Number(t.replace(/[dD]/, 'e'));
}

function xNumber(text) { return Number(String(text).trim()); }

// The value of `range` nearest to `x`: its index and distance.
function nearestIn(range, x) {
  let best = -1, distance = Infinity;
  range.binXNumber.forEach((v, i) => {
    const d = Math.abs(v - x);
    if (d < distance) { distance = d; best = i; }
  });
  if (best < 0) return null;
  let index = best * range.binSize;
  const from = Math.max(0, (best - 1) * range.binSize);
  const to = Math.min(range.values, (best + 1) * range.binSize, range.detailValues);
  for (let i = from; i < to; i++) {
    const d = Math.abs(xNumber(xTextOf(range, i)) - x);
    if (d < distance) { distance = d; index = i; }
  }
  const last = Math.abs(xNumber(range.lastX) - x);
  if (last < distance) { distance = last; index = range.values - 1; }
  return { index, distance };
}

function goToX(event) {
  event.preventDefault();
  const answer = document.getElementById('goto-answer');
  const x = typedNumber(document.getElementById('goto-x').value);
  if (Number.isNaN(x)) { answer.textContent = 'not a number: try 1.5, 0x1p-126 or -2.5e-38'; return; }
  let found = null;
  for (const panel of panels) {
    const near = nearestIn(panel.range, x);
    if (near && (!found || near.distance < found.near.distance)) found = { panel, near };
  }
  if (!found) { answer.textContent = 'no values to go to'; return; }
  const { panel, near } = found;
  const span = Math.min(panel.range.values, 41);
  setView(panel, { from: near.index + 0.5 - span / 2, to: near.index + 0.5 + span / 2 }, true);
  panel.view = clampView(panel.range, panel.view.from, panel.view.to);
  drawPanel(panel);
  writeAddress();
  const v = panel.view, per = (v.to - v.from) / panel.width;
  panel.hoverX = (near.index + 0.5 - v.from) / per;
  showHover(panel, panel.hoverX);
  answer.textContent = 'range ' + panel.range.number + ', value ' + numberText(near.index + 1) + ': x = ' +
    xTextOf(panel.range, near.index);
  panel.stack.scrollIntoView({ block: 'nearest' });
}

// ---- Building the page -----------------------------------------------------

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function buildHead() {
  document.title = meta.file + ' \u2014 ulpexplore-plot';
  document.getElementById('title').textContent = meta.file;
  const values = meta.valueCount;
  document.getElementById('sub').textContent = meta.rangeCount + (meta.rangeCount === 1 ? ' range, ' : ' ranges, ') +
    values + (values === 1 ? ' value' : ' values') +
    '. Each value x gets x1 = x + ULP(x), x2 = x + ULP(x)/2 and x3 = x + ULP(x)/4 in single precision.';
  const key = document.getElementById('key');
  keyMeanings.forEach((m, i) => {
    const item = element('span');
    item.append(element('i', 'sw ' + keyClasses[i]), m);
    key.append(item);
  });
  const notes = document.getElementById('notes');
  for (const n of meta.notes) notes.append(element('p', 'note', n));
  const drawn = meta.ranges.length;
  if (drawn < meta.rangeCount)
    notes.append(element('p', 'note', 'Ranges ' + (drawn + 1) + ' to ' + meta.rangeCount +
      ' are not drawn; --summary counts them all.'));
  if (!meta.detailComplete) {
    const kept = meta.ranges.reduce((n, r) => n + r.detailValues, 0);
    notes.append(element('p', 'note', 'The file is larger than this page\u2019s ' + (meta.detailBudget / 1048576) +
      ' MiB of detail: each value\u2019s lines are kept for its first ' + numberText(kept) +
      ' values only; the rest is summed up in bins.'));
  }
  if (meta.rangeCount === 0) document.getElementById('panels').append(element('h2', '', 'The file holds no range.'));
}

function plotWidthNow() {
  return Math.max(360, Math.min(1600, Math.floor(document.documentElement.clientWidth - 40 - plotLeft - 360)));
}

function buildPanel(range) {
  const box = element('section', 'panel');
  box.id = 'range-' + range.number;
  box.append(element('h2', '', 'Range ' + range.number + ': ' + range.firstX + ' to ' + range.lastX));
  box.append(element('p', 'sub', range.values + (range.values === 1 ? ' value' : ' values') + ', from line ' + range.startLine));
  const viewLine = element('p', 'view');
  box.append(viewLine);
  const stack = element('div', 'stack');
  const canvas = element('canvas', 'plot');
  const overlay = element('canvas', 'over');
  overlay.tabIndex = 0;
  overlay.setAttribute('aria-label', 'range ' + range.number + ': zoom with the wheel, pan by dragging');
  stack.append(canvas, overlay);
  box.append(stack);
  const legends = [];
  for (let p = 0; p < probeCount; p++) {
    const legend = element('div', 'legend');
    legend.id = 'legend-r' + range.number + '-x' + (p + 1);
    const kinds = p < 2 ? [0, 1, 2] : [0, 1, 3];
    for (const k of kinds) {
      const item = element('span');
      item.append(element('i', 'sw ' + keyClasses[k]), range.counts[p][k] + ' ' + meta.words[k]);
      legend.append(item);
    }
    stack.append(legend);
    legends.push(legend);
  }
  const stop = element('p', 'stop');
  stop.hidden = true;
  const info = element('pre', 'info', 'hover or tap a column to see its values');
  box.append(stop, info);
  document.getElementById('panels').append(box);
  const panel = { range, box, stack, canvas, overlay, legends, viewLine, stop, info, view: wholeView(range),
    history: [], pointers: new Map(), cellPool: [], lastWheel: 0, hoverX: null,
    context: canvas.getContext('2d'), overlayContext: overlay.getContext('2d'),
    left: () => overlay.getBoundingClientRect().left + plotLeft };
  panel.hatch = hatchPattern(panel.context);
  panel.scale = ulpScale(range);
  sizePanel(panel);
  listen(panel);
  return panel;
}

function sizePanel(panel) {
  panel.width = plotWidthNow();
  panel.cssWidth = plotLeft + panel.width + 4;
  panel.ratio = window.devicePixelRatio || 1;
  for (const c of [panel.canvas, panel.overlay]) {
    c.width = Math.round(panel.cssWidth * panel.ratio);
    c.height = Math.round(canvasHeight * panel.ratio);
    c.style.width = panel.cssWidth + 'px';
    c.style.height = canvasHeight + 'px';
  }
  panel.stack.style.width = (panel.cssWidth + 360) + 'px';
  panel.legends.forEach((l, p) => {
    l.style.left = (panel.cssWidth + 12) + 'px';
    l.style.top = (rowTop(p) + 4) + 'px';
  });
}

function listen(panel) {
  const o = panel.overlay;
  o.addEventListener('wheel', (e) => onWheel(panel, e), { passive: false });
  o.addEventListener('pointerdown', (e) => onPointerDown(panel, e));
  o.addEventListener('pointermove', (e) => onPointerMove(panel, e));
  o.addEventListener('pointerup', (e) => onPointerUp(panel, e));
  o.addEventListener('pointercancel', (e) => onPointerUp(panel, e));
  o.addEventListener('pointerleave', () => { if (!panel.drag) { panel.hoverX = null; panel.hoverCell = null; paintOverlay(panel); } });
  o.addEventListener('focus', () => { activePanel = panel; });
}

function start() {
  buildHead();
  meta.ranges.forEach((range, i) => {
    range.number = i + 1;
    if (range.values === 0) {
      document.getElementById('panels').append(element('h2', 'panel', 'Range ' + (i + 1) + ': no values (the range\u2019s count was not positive)'));
      return;
    }
    prepareRange(range, i + 1);
    panels.push(buildPanel(range));
  });
  document.getElementById('goto').addEventListener('submit', goToX);
  document.addEventListener('keydown', onKey);
  window.addEventListener('hashchange', readAddress);
  window.addEventListener('resize', () => { for (const p of panels) { sizePanel(p); scheduleDraw(p); } });
  readAddress();
  for (const p of panels) drawPanel(p);
  timings.firstView = performance.now();
  document.body.dataset.ready = 'true';
}

// For the tests and the benchmark: the views, the timings, and a way to
// wait for the drawing that is due.
window.ulpxPage = {
  timings,
  panels: () => panels.map((p) => ({ range: p.range.number, from: p.view.from, to: p.view.to,
    perPixel: p.shown ? p.shown.perPixel : 0, plotLeft, width: p.width, hoverIndex: p.hoverIndex,
    rowsTop, rowHeight, stairTop })),
  drawn: () => drawPending.size === 0,
  detailValues: (range) => meta.ranges[range - 1].detailValues,
  linesOf: (range, index) => {
    const v = valueLines(meta.ranges[range - 1], index);
    return v ? v.text : null;
  },
};

start();
})();
