// The page's script: views and their history and address; pointer, wheel,
// pinch and keys; the go-to box.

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

// Exact numbers for go-to: a rational { n, d } of BigInts (d > 0), or an
// infinity { inf: 1 or -1 }.
function rational(sign, digits, tenPower, twoPower) {
  let n = BigInt(digits || '0') * (sign === '-' ? -1n : 1n), d = 1n;
  if (tenPower >= 0) n *= 10n ** BigInt(tenPower); else d *= 10n ** BigInt(-tenPower);
  if (twoPower >= 0) n *= 2n ** BigInt(twoPower); else d *= 2n ** BigInt(-twoPower);
  return { n, d };
}

// A number as typed, exactly: decimal (1.5, -2.5e-38) or hexadecimal
// (0x1p-126); null when it is not one.
function typedNumber(text) {
  const t = text.trim();
  const hex = /^([+-]?)0x([0-9a-f]*)(?:\.([0-9a-f]*))?(?:p([+-]?\d+))?$/i.exec(t);
  if (hex) {
    const whole = hex[2] || '', fraction = hex[3] || '';
    if (whole === '' && fraction === '') return null;
    const n = BigInt('0x' + (whole + fraction || '0'));
    return rational(hex[1], String(n), 0, (hex[4] ? parseInt(hex[4], 10) : 0) - 4 * fraction.length);
  }
  const dec = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eEdD]([+-]?\d+))?$/.exec(t);
  if (!dec || (dec[2] || '') + (dec[3] || '') === '') return null;
  const fraction = dec[3] || '';
  return rational(dec[1], (dec[2] || '') + fraction, (dec[4] ? parseInt(dec[4], 10) : 0) - fraction.length, 0);
}

function xNumber(text) { return Number(String(text).trim()); }

// A value exactly as the file allows: its fraction's printed digits times
// 2^exponent, which say more than its 7-digit x.
function valueKey(fraction, exponent, x) {
  const f = /^([+-]?)(\d*)\.(\d+)$/.exec(fraction);
  if (f) return rational(f[1], f[2] + f[3], -f[3].length, exponent);
  const n = xNumber(x);
  if (n === Infinity || n === -Infinity) return { inf: Math.sign(n) };
  return typedNumber(String(x)) || { inf: 1 };
}

function compareExact(a, b) {
  if (a.inf || b.inf) return Math.sign((a.inf || 0) - (b.inf || 0));
  const left = a.n * b.d, right = b.n * a.d;
  return left < right ? -1 : left > right ? 1 : 0;
}

function negated(a) { return a.inf ? { inf: -a.inf } : { n: -a.n, d: a.d }; }

// |a - b|, or an infinity.
function distance(a, b) {
  if (a.inf || b.inf) return { inf: 1 };
  const n = a.n * b.d - b.n * a.d;
  return { n: n < 0n ? -n : n, d: a.d * b.d };
}

// The key of value `index`: from its own lines, else from a bin that
// begins or ends there; null where the page does not know it.
function keyAt(range, index) {
  const v = valueLines(range, index);
  if (v) {
    const head = v.text.split('\n', 1)[0];
    const exponent = parseInt(head.substring(36, 48), 10);
    return valueKey(head.substring(21, 34).trim(), exponent, head.substring(3, 17).trim());
  }
  const end = binEndAt(range, index);
  return end ? valueKey(end.fraction, end.exponent, end.x) : null;
}

// The first value whose key, turned by `dir` so that the range rises, is
// at least `target`: { index } (range.values when none), or { from, to }
// when the page does not carry the values between two it knows.
function lowerBound(range, dir, target) {
  const n = range.values;
  const f = (i) => { const k = keyAt(range, i); return k === null ? null : dir > 0 ? k : negated(k); };
  if (compareExact(f(0), target) >= 0) return { index: 0 };
  if (compareExact(f(n - 1), target) < 0) return { index: n };
  // From here on f(lo) < target <= f(hi); the bins narrow it first.
  const size = range.levels[0].size, ends = range.binEnds;
  const binKey = (b, which) => { const e = ends[b][which]; const k = valueKey(e.fraction, e.exponent, e.x); return dir > 0 ? k : negated(k); };
  let bLo = 0, bHi = ends.length - 1;
  while (bLo < bHi) {
    const mid = (bLo + bHi + 1) >> 1;
    if (compareExact(binKey(mid, 'first'), target) < 0) bLo = mid; else bHi = mid - 1;
  }
  let lo = bLo * size, hi = bLo + 1 < ends.length ? (bLo + 1) * size : n - 1;
  const binLast = Math.min(n, (bLo + 1) * size) - 1;
  if (compareExact(binKey(bLo, 'last'), target) < 0) lo = binLast; else hi = binLast;
  while (hi - lo > 1) {
    const mid = Math.floor((lo + hi) / 2), k = f(mid);
    if (k === null) return { from: lo, to: hi };
    if (compareExact(k, target) < 0) lo = mid; else hi = mid;
  }
  return { index: hi };
}

// The value of `range` nearest to `x`: the nearest by the file's digits,
// the first of those that print alike; where it lies against the range;
// or the stretch of values without lines that holds it.
function nearestIn(range, x) {
  const n = range.values;
  const first = keyAt(range, 0), last = keyAt(range, n - 1);
  if (first === null || last === null) return null;
  const dir = compareExact(last, first) >= 0 ? 1 : -1;
  const target = dir > 0 ? x : negated(x);
  const low = dir > 0 ? first : negated(first), high = dir > 0 ? last : negated(last);
  const side = compareExact(target, low) < 0 ? (dir > 0 ? 'below' : 'above')
    : compareExact(target, high) > 0 ? (dir > 0 ? 'above' : 'below') : 'inside';
  const p = lowerBound(range, dir, target);
  if (p.index === undefined) return { stretch: p, side, distance: { inf: 1 } };
  const key = (i) => { const k = keyAt(range, i); return dir > 0 ? k : negated(k); };
  let index = p.index;
  if (index === n || (index > 0 && compareExact(distance(key(index - 1), target), distance(key(index), target)) <= 0)) {
    // The value below is as near or nearer: the first that prints like it.
    const run = lowerBound(range, dir, key(index - 1));
    index = run.index !== undefined ? run.index : index - 1;
  }
  return { index, side, distance: distance(key(index), target) };
}

function goToX(event) {
  event.preventDefault();
  const answer = document.getElementById('goto-answer');
  const typed = document.getElementById('goto-x').value;
  const x = typedNumber(typed);
  if (x === null) { answer.textContent = 'not a number: try 1.5, 0x1p-126 or -2.5e-38'; return; }
  let found = null;
  for (const panel of panels) {
    const near = nearestIn(panel.range, x);
    if (!near) continue;
    // A range that holds x comes before one that does not, then the nearer.
    const better = !found || (near.side === 'inside') !== (found.near.side === 'inside') ? !found || near.side === 'inside'
      : compareExact(near.distance, found.near.distance) < 0;
    if (better) found = { panel, near };
  }
  if (!found) { answer.textContent = 'no values to go to'; return; }
  const { panel, near } = found;
  const range = panel.range;
  for (const p of panels) if (p.gotoLine) p.gotoLine.textContent = '';
  let text;
  if (near.index === undefined) {
    const s = near.stretch;
    setView(panel, { from: s.from, to: s.to + 1 }, true);
    text = 'range ' + range.number + ': the nearest value to ' + typed.trim() + ' is one of values ' + numberText(s.from + 1) +
      ' to ' + numberText(s.to + 1) + ' (x from ' + xTextOf(range, s.from) + ' to ' + xTextOf(range, s.to) +
      '), whose lines this page does not carry';
  } else {
    const span = Math.min(range.values, 41);
    setView(panel, { from: near.index + 0.5 - span / 2, to: near.index + 0.5 + span / 2 }, true);
    text = 'range ' + range.number + ', value ' + numberText(near.index + 1) + ': x = ' + xTextOf(range, near.index);
    if (near.side === 'above') text += '; ' + typed.trim() + ' lies above the range, this is its last value';
    if (near.side === 'below') text += '; ' + typed.trim() + ' lies below the range, this is its first value';
  }
  if (near.side !== 'inside') {
    text += panels.length > 1 ? '; it lies outside every drawn range' : '';
    if (meta.rangeCount > meta.ranges.length) text += ' (ranges ' + (meta.ranges.length + 1) + ' to ' + meta.rangeCount + ' are not drawn)';
  }
  panel.view = clampView(range, panel.view.from, panel.view.to);
  drawPanel(panel);
  writeAddress();
  const v = panel.view, per = (v.to - v.from) / panel.width;
  const index = near.index !== undefined ? near.index : near.stretch.from;
  panel.hoverX = Math.max(0, Math.min(panel.width - 1, (index + 0.5 - v.from) / per));
  showHover(panel, panel.hoverX);
  answer.textContent = text;
  panel.gotoLine.textContent = 'go to ' + typed.trim() + ': ' + text;
  panel.gotoLine.hidden = false;
  // The answer and the value's lines both in view, for any panel.
  panel.gotoLine.scrollIntoView({ block: 'start' });
  panel.info.scrollIntoView({ block: 'nearest' });
}
