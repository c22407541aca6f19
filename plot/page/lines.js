// The page's script: each value's own lines read back from their encoded
// fields (value_codec.h), a chunk at a time, on demand.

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

// The value's lines and line number; beyond the detail as read from the
// results file, null where it is not read.
function valueLines(range, index) {
  if (index >= range.detailValues) return fileValueAt(range, index);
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

// x as the file prints it, for the value `index`: from the value's own
// lines, else from a bin that begins or ends there; null where the page
// does not know it.
function xTextOf(range, index) {
  const v = valueLines(range, index);
  if (v) return v.text.substring(3, 17).trim();
  const end = binEndAt(range, index);
  return end ? end.x : null;
}

// The line of the value `index`, or null where the page does not know it.
function lineOf(range, index) {
  const v = valueLines(range, index);
  if (v) return v.line;
  const edge = range.edgeLevel;
  if (edge && index === edge.start) return edge.firstLine[0];
  const level = range.levels[0];
  return index % level.size === 0 ? level.firstLine[index / level.size] : null;
}

// The value `index` as a bin's first or last value names it: x,
// fraction(x) and exponent as printed; null inside a bin.
function binEndAt(range, index) {
  const edge = range.edgeLevel;
  if (edge && index === edge.start) return edge.ends.first;
  if (edge && index === edge.end - 1) return edge.ends.last;
  const size = range.levels[0].size, bin = Math.floor(index / size);
  if (index % size === 0) return range.binEnds[bin].first;
  if ((index + 1) % size === 0 || index === range.values - 1) return range.binEnds[bin].last;
  return null;
}
