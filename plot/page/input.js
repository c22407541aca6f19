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
