// The page's script, last part: building the head and the panels, and
// the start; what the tests and the benchmark may ask of the page.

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
    notes.append(element('p', 'note', 'The file is larger than this page\u2019s ' + budgetText() +
      ' of detail: each value\u2019s lines are kept for its first ' + numberText(kept) +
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
  const gotoLine = element('p', 'goto-line');
  gotoLine.hidden = true;
  const viewLine = element('p', 'view');
  box.append(gotoLine, viewLine);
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
  const panel = { range, box, stack, canvas, overlay, legends, viewLine, gotoLine, stop, info, view: wholeView(range),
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
  offerFile();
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
    rowsTop, rowHeight, stairTop, axisLabels: p.axisLabels || [], ulpLabels: p.ulpLabels || [], drawings: p.drawings || 0,
    cells: p.shown ? p.shown.cells.length : 0 })),
  drawn: () => drawPending.size === 0,
  detailValues: (range) => meta.ranges[range - 1].detailValues,
  valueCount: (range) => meta.ranges[range - 1].values,
  fileReads: () => opened.reads.slice(),
  filePending: () => opened.pending.size,
  fileStatus: () => (document.getElementById('file-status') || {}).textContent || '',
  fileCache: () => ({ bytes: opened.cachedBytes, stretches: opened.stretches.size, budget: fileCacheBudget }),
  linesOf: (range, index) => {
    const v = valueLines(meta.ranges[range - 1], index);
    return v ? v.text : null;
  },
};

start();
