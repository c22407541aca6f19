// The page's script: the results file itself, opened into the page where
// the page carries no lines: checked against the writer's fingerprints,
// then read only where the view needs it, a stretch between two marks at
// a time (Blob.slice), with a bounded cache of what was read.

// ---- The file's marks ------------------------------------------------------

// Views of more values than this are drawn from the summaries: reading
// them would not show more, as their columns hold several values each.
const fileViewLimit = 16384;
// Bytes of the file kept read, over all ranges; the stretches used least
// lately go first.
const fileCacheBudget = 32 << 20;
const fingerprintStart = 2166136261;

// The page's detail budget as the command line gave it.
function budgetText() {
  const b = meta.detailBudget;
  return b % 1048576 === 0 ? b / 1048576 + ' MiB' : numberText(b) + ' bytes';
}

function fingerprintOfBytes(u8, hash = fingerprintStart) {
  let h = hash;
  for (let i = 0; i < u8.length; i++) h = Math.imul(h ^ u8[i], 16777619);
  return h >>> 0;
}

function fingerprintOfText(text) {
  let h = fingerprintStart;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
  return h >>> 0;
}

// Per mark: the byte and line where its value's block starts, and the
// fingerprint of its value line.
function readMarks(range) {
  const r = readerOf(range.marks);
  const offset = new Float64Array(range.markCount), line = new Float64Array(range.markCount);
  const print = new Uint32Array(range.markCount);
  let at = 0, ln = 0;
  for (let m = 0; m < range.markCount; m++) {
    at += r.unsigned(); ln += r.unsigned();
    offset[m] = at; line[m] = ln; print[m] = r.unsigned();
  }
  return { offset, line, print };
}

// ---- The opened file -------------------------------------------------------

// `blob` once the file is accepted; `stretches` the read ones, by key.
const opened = { blob: null, name: '', stretches: new Map(), cachedBytes: 0, pending: new Set(), reads: [] };

function offerFile() {
  if (meta.detailComplete) return;
  const box = element('p', 'open');
  box.id = 'file-open';
  const input = element('input');
  input.type = 'file';
  input.id = 'file-input';
  const status = element('span', 'file-status');
  status.id = 'file-status';
  box.append('This page carries the lines of the file\u2019s first values only. To see every value\u2019s own lines, ' +
    'open the results file ' + meta.file + ' into the page: ', input, ' or drop it on the page. ', status);
  document.getElementById('notes').append(box);
  input.addEventListener('change', () => { if (input.files.length > 0) openFile(input.files[0]); });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
  });
}

function fileStatus(text, refused) {
  const s = document.getElementById('file-status');
  s.textContent = text;
  s.className = refused ? 'file-status refused' : 'file-status';
}

// Takes the file when its size and the fingerprint of its head are the
// ones the page was written from.
async function openFile(file) {
  closeFile();
  if (file.size !== meta.fileBytes) {
    refuseFile(file.name + ' is not the file this page was made from: it has ' + numberText(file.size) +
      ' bytes, ' + meta.file + ' had ' + numberText(meta.fileBytes) + '.');
    return;
  }
  const head = new Uint8Array(await file.slice(0, meta.headBytes).arrayBuffer());
  if (fingerprintOfBytes(head) !== meta.headFingerprint) {
    refuseFile(file.name + ' is not the file this page was made from, or it has changed since: ' +
      'its first bytes differ from those of ' + meta.file + '.');
    return;
  }
  opened.blob = file;
  opened.name = file.name;
  fileStatus('Opened ' + file.name + ': the values past the page\u2019s own lines are read from it as the view needs them.');
  for (const p of panels) scheduleDraw(p);
}

function refuseFile(text) {
  closeFile();
  fileStatus('Refused: ' + text, true);
  for (const p of panels) scheduleDraw(p);
}

function closeFile() {
  opened.blob = null;
  opened.stretches.clear();
  opened.cachedBytes = 0;
  opened.pending.clear();
}

// ---- Stretches between marks ---------------------------------------------

// The values from mark `m` to the next: each one's lines, line number,
// verdict counts, ULP level and exponent.
function stretchOf(range, m) {
  const key = range.number + ':' + m;
  const found = opened.stretches.get(key);
  if (!found) return null;
  opened.stretches.delete(key);
  opened.stretches.set(key, found);
  return found;
}

function stretchBytes(range, m) {
  const marks = range.markTable;
  return [marks.offset[m], m + 1 < range.markCount ? marks.offset[m + 1] : range.endOffset];
}

// Reads marks m0 to m1 (inclusive) in one slice, checks and keeps them, and
// draws again.
async function readStretches(range, m0, m1) {
  while (m0 <= m1 && opened.pending.has(range.number + ':' + m0)) m0++;
  while (m1 >= m0 && opened.pending.has(range.number + ':' + m1)) m1--;
  if (m0 > m1) return;
  const keys = [];
  for (let m = m0; m <= m1; m++) keys.push(range.number + ':' + m);
  keys.forEach((k) => opened.pending.add(k));
  const blob = opened.blob;
  const started = performance.now();
  const from = stretchBytes(range, m0)[0], to = stretchBytes(range, m1)[1];
  let buffer;
  try {
    buffer = await blob.slice(from, to).arrayBuffer();
  } catch (e) {
    if (opened.blob === blob) refuseFile(opened.name + ' cannot be read any more (' + e.message + ').');
    return;
  }
  if (opened.blob !== blob) return;
  keys.forEach((k) => opened.pending.delete(k));
  const text = new TextDecoder('latin1').decode(buffer);
  for (let m = m0; m <= m1; m++) {
    const [a, b] = stretchBytes(range, m);
    const stretch = parseStretch(range, m, text.substring(a - from, b - from));
    if (typeof stretch === 'string') {
      refuseFile(opened.name + ' has changed since this page was made: ' + stretch + '.');
      return;
    }
    keepStretch(range.number + ':' + m, stretch, b - a);
  }
  opened.reads.push({ bytes: to - from, ms: performance.now() - started, range: range.number, from: m0 * range.markSpacing });
  if (opened.reads.length > 100) opened.reads.shift();
  for (const p of panels) scheduleDraw(p);
}

function keepStretch(key, stretch, size) {
  stretch.size = size;
  opened.stretches.set(key, stretch);
  opened.cachedBytes += size;
  while (opened.cachedBytes > fileCacheBudget && opened.stretches.size > 1) {
    const oldest = opened.stretches.keys().next().value;
    opened.cachedBytes -= opened.stretches.get(oldest).size;
    opened.stretches.delete(oldest);
  }
}

// The value blocks of one stretch, checked against the marks: its first
// value line's fingerprint, its count of values and of lines.  A text on a
// mismatch.
function parseStretch(range, m, text) {
  const marks = range.markTable;
  const first = m * range.markSpacing;
  const expected = Math.min(range.markSpacing, range.values - first);
  const lines = text.split('\n');
  const values = [];
  let current = null;
  for (let i = 0; i + 1 < lines.length; i++) {
    let line = lines[i];
    if (line.endsWith('\r')) line = line.substring(0, line.length - 1);
    if (line.startsWith('x: ')) {
      current = { line: marks.line[m] + i, own: [line] };
      values.push(current);
    } else if (current && /^x[123]:/.test(line)) {
      current.own.push(line);
    }
  }
  if (values.length === 0 || fingerprintOfText(values[0].own[0]) !== marks.print[m] || values[0].line !== marks.line[m])
    return 'the value at line ' + numberText(marks.line[m]) + ' is not the one it had';
  if (values.length !== expected)
    return 'values ' + numberText(first + 1) + ' to ' + numberText(first + expected) + ' of range ' + range.number +
      ' are not where they were';
  const linesRead = lines.length - 1;
  const linesDue = m + 1 < range.markCount ? marks.line[m + 1] - marks.line[m] : range.endLine - marks.line[m] + 1;
  if (linesRead !== linesDue)
    return 'the lines from line ' + numberText(marks.line[m]) + ' on are not the ones it had';
  return { values: values.map(fileValue) };
}

// What the view needs of a value read from the file.
function fileValue(v) {
  const x = v.own[0];
  const exponent = parseInt(x.substring(36, 49), 10);
  const ulp = x.substring(49).trim();
  const ulpZero = !/[1-9]/.test(ulp.split('E')[0]);
  const level = ulpZero ? zeroUlpLevel : exponent - 24;
  const verdicts = [2, 2, 2];
  for (let p = 0; p < probeCount && p + 1 < v.own.length; p++) {
    const line = v.own[p + 1];
    verdicts[p] = line.includes(' >x') ? 0 : line.includes(' =x') ? 1 : 2;
  }
  return { text: v.own.join('\n'), line: v.line, verdicts, level, exponent };
}

// ---- What the view asks --------------------------------------------------

// The value `index` as read from the file, or null when it is not read:
// only a view asks for reading, never a label or a hover.
function fileValueAt(range, index) {
  if (!opened.blob || index >= range.values) return null;
  const m = Math.floor(index / range.markSpacing);
  const stretch = stretchOf(range, m);
  return stretch ? stretch.values[index - m * range.markSpacing] : null;
}

// Units of one value each for the values from `index` to `last`, read
// from the file, handed to `take`; returns where the values ran out: `last`
// once all are read, else `index` (and they are asked for).
function fileValuesInto(range, index, last, unit, take) {
  if (!opened.blob || last - index > fileViewLimit) return index;
  const m0 = Math.floor(index / range.markSpacing), m1 = Math.floor((last - 1) / range.markSpacing);
  let missingFrom = -1, missingTo = -1;
  for (let m = m0; m <= m1; m++) {
    if (stretchOf(range, m)) continue;
    if (missingFrom < 0) missingFrom = m;
    missingTo = m;
  }
  if (missingFrom >= 0) {
    readStretches(range, missingFrom, missingTo);
    return index;
  }
  for (let i = index; i < last; i++) {
    const m = Math.floor(i / range.markSpacing);
    const v = opened.stretches.get(range.number + ':' + m).values[i - m * range.markSpacing];
    unit.start = i; unit.values = 1;
    unit.counts.fill(0);
    for (let p = 0; p < probeCount; p++) unit.counts[3 * p + v.verdicts[p]] = 1;
    unit.firstLevel = unit.lastLevel = unit.minLevel = unit.maxLevel = v.level;
    unit.minExp = unit.maxExp = v.exponent;
    take();
  }
  return last;
}

// What the notice under a view that lacks lines adds about the file.
function fileAdvice(range, view) {
  if (!opened.blob) return ' Or open the results file into the page (above) to read each value from it.';
  if (Math.ceil(view.to) - Math.floor(view.from) > fileViewLimit)
    return ' Zoom in to at most ' + numberText(fileViewLimit) + ' values to read them from ' + opened.name + '.';
  return ' Reading them from ' + opened.name + '\u2026';
}
