// The page's script: drawing a panel on its canvas (staircase, probe rows,
// axes, the view's line) and its overlay (hover mark and selection).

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
    panel.ulpLabels.push('2^' + e);
  };
  panel.ulpLabels = [];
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
    panel.ulpLabels.push('0');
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
  // Wide columns are told apart by marks under the rows, not by gaps, so
  // that a row of one verdict stays one colour.
  if (1 / perPixel >= minWidthForGaps) {
    g.fillStyle = '#888';
    for (const c of cells) if (c.x0 > 0.5) g.fillRect(plotLeft + c.x0 - 0.5, axisTop, 1, 3);
  }
}

// A place on the canvas snapped to the device's pixels, so that
// neighbouring columns and shares meet without a blended seam.
function snapped(panel, at) { return Math.round(at * panel.ratio) / panel.ratio; }

// A cell split from the top down into each verdict's share, each share at
// least a device pixel high when it is not empty.
function paintCell(g, panel, c, probe) {
  const pixel = 1 / panel.ratio;
  const x0 = snapped(panel, plotLeft + c.x0);
  const x1 = Math.max(x0 + pixel, snapped(panel, plotLeft + c.x1));
  const top = rowTop(probe), bottom = top + rowHeight;
  let y = top, seen = 0;
  for (let k = 0; k < 3; k++) {
    const n = c.counts[3 * probe + k];
    if (n === 0) continue;
    seen += n;
    let end = seen === c.values ? bottom : Math.max(y + pixel, snapped(panel, top + rowHeight * seen / c.values));
    end = Math.min(bottom, end);
    if (end <= y) continue;
    const kind = verdictClass(probe, k);
    g.fillStyle = kind === 3 ? panel.hatch : colours[kind];
    g.fillRect(x0, y, x1 - x0, end - y);
    y = end;
  }
}

function paintAxis(g, panel, perPixel) {
  g.font = monoFont; g.fillStyle = '#222';
  const kept = [];
  for (const t of candidateTicks(panel, perPixel)) {
    const w = g.measureText(t.label).width;
    const wanted = t.anchor === 'start' ? t.x : t.anchor === 'end' ? t.x - w : t.x - w / 2;
    // Labels stay within the plot's width, beside their tick if need be.
    const left = Math.max(-plotLeft / 2, Math.min(panel.width - w, wanted));
    const before = kept[kept.length - 1];
    if (before && before.right + 10 > left) continue;
    // Values that print alike get one label, not a row of equal ones.
    if (before && before.label === t.label) continue;
    kept.push({ right: left + w, label: t.label });
    g.fillStyle = '#555'; g.fillRect(plotLeft + t.x - 0.5, axisTop, 1, 5);
    g.textAlign = 'start';
    g.fillStyle = '#222'; g.fillText(t.label, plotLeft + left, axisTop + 17);
  }
  panel.axisLabels = kept.map((k) => k.label);
  g.font = font; g.fillStyle = '#555'; g.textAlign = 'center';
  g.fillText('x, by its place in the range (labels: x as the results file prints it)',
    plotLeft + panel.width / 2, axisTop + 34);
}

// Up to `maxTicks` labels, each at a value whose x the page knows: the
// middle of a value drawn alone, else where a column's first value begins
// or its last one ends.
function candidateTicks(panel, perPixel) {
  const range = panel.range, view = panel.view, cells = panel.shown.cells, width = panel.width;
  const ticks = [];
  if (cells.length === 0) return ticks;
  const count = Math.min(maxTicks, cells.length);
  let previous = null;
  for (let t = 0; t < count; t++) {
    const at = count === 1 ? 0 : t * (width - 1) / (count - 1);
    const c = cellAt(panel, at) || (t === 0 ? cells[0] : cells[cells.length - 1]);
    if (c === previous) continue;
    previous = c;
    if (c.single) {
      const label = c.firstX ?? xTextOf(range, c.first);
      if (label !== null) ticks.push({ x: (c.x0 + c.x1) / 2, label, anchor: 'center' });
    } else if (c.first >= view.from - 1e-9) {
      const label = c.firstX ?? xTextOf(range, c.first);
      if (label !== null) ticks.push({ x: c.x0, label, anchor: t === 0 ? 'start' : 'center' });
    } else if (c.end <= view.to + 1e-9) {
      const label = c.lastX ?? xTextOf(range, c.end - 1);
      if (label !== null) ticks.push({ x: c.x1, label, anchor: 'end' });
    }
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
  panel.drawings = (panel.drawings || 0) + 1;
  const took = performance.now() - started;
  timings.steps.push(took);
  if (timings.steps.length > 1000) timings.steps.shift();
}

// The line above the canvas: which values the view shows and how many
// each column sums up, counted from the columns drawn.
function describeView(panel, shown) {
  const range = panel.range, view = panel.view;
  const a = Math.max(0, Math.floor(view.from)) + 1, b = Math.min(range.values, Math.ceil(view.to));
  let text = 'showing values ' + numberText(a) + ' to ' + numberText(b) + ' of ' + numberText(range.values);
  let fewest = Infinity, most = 0;
  for (const c of shown.cells) { fewest = Math.min(fewest, c.values); most = Math.max(most, c.values); }
  if (most <= 1) text += '; each value is its own column';
  else if (fewest === most) text += '; each column sums up ' + numberText(most) + ' values';
  else text += '; each column sums up ' + numberText(fewest) + ' to ' + numberText(most) + ' values';
  panel.viewLine.textContent = text;
  panel.stop.hidden = !shown.missingDetail;
  if (shown.missingDetail) panel.stop.textContent = stopText(range, shown.cells) + fileAdvice(range, view);
}

function stopText(range, cells) {
  const kept = meta.ranges.slice(0, range.number - 1).reduce((n, r) => n + r.detailValues, 0) + range.detailValues;
  let text = 'The detail stops here: this page carries each value\u2019s lines only for the file\u2019s first ' +
    numberText(kept) + ' values (a budget of ' + budgetText() + ' of detail); ' +
    'from value ' + numberText(range.detailValues + 1) + ' of this range on, it holds ' +
    (range.binSize === 1 ? 'a summary of each value.' : 'summaries in bins of ' + numberText(range.binSize) + ' values.');
  const advice = narrowerRange(range, cells);
  if (advice && !advice.alike) {
    text += ' To see each value here, run ulpexplore over the range ' + advice.start + ' ' + advice.end + ' ' +
      advice.step + ' (start, end, step: it gives ' + numberText(advice.count) + ' values, where this view holds ' +
      numberText(advice.values) + ' without their lines, values ' + numberText(advice.from + 1) + ' to ' +
      numberText(advice.to + 1) + ') and draw that file.';
  } else if (advice) {
    text += ' The values in view print alike, so no range of printed numbers tells them apart.';
  }
  return text;
}

// The range to run for the values of the view whose lines the page does
// not carry: from the first one, as near as its printed digits tell, with the step
// between the values, to an end half a step past the last one, so that it
// gives as many values by the rule of a range ((end + step) - start) /
// step, in single operations.  The step comes from the fraction's digits,
// which say more than x's: over the whole range when it lies in one
// binade (where the values stand at one distance), else over the view.
function narrowerRange(range, cells) {
  const firstCell = cells.find((c) => c.end > range.detailValues);
  if (!firstCell) return null;
  const from = Math.max(firstCell.first, range.detailValues), to = cells[cells.length - 1].end - 1;
  // The start from the fraction's digits, which place the first value
  // within a ULP where its x places it within several.
  const first = keyNumber(range, from);
  if (first === null) return null;
  const start = floatText(first);
  const values = to - from + 1;
  const top = range.levels[range.levels.length - 1];
  const oneBinade = top.minExp[0] === top.maxExp[0];
  const [a, b] = oneBinade ? [0, range.values - 1] : [from, to];
  const low = keyNumber(range, a), high = keyNumber(range, b);
  if (low === null || high === null || b === a || !(high !== low)) return { alike: true };
  // Within a binade every sum of the sweep lands on the grid of its ULP, so
  // the values stand a whole number of ULPs apart: the step is that many,
  // exactly, and the end a quarter step past the last value.
  const ulp = ulpOf(xNumber(start)), estimate = (high - low) / (b - a);
  const ulps = Math.round(Math.abs(estimate) / ulp);
  const step = ulps >= 1 ? floatText(Math.sign(estimate) * ulps * ulp) : floatText(estimate);
  let end = floatText(xNumber(start) + (values - 0.75) * xNumber(step));
  for (let more = 1; more <= 4 && rangeCount(start, end, step) < values; more++)
    end = floatText(xNumber(end) + xNumber(step) / 4);
  return { start, end, step, count: rangeCount(start, end, step), values, from, to };
}

// The ULP of x as a single: 2^(exponent - 24), 0 for zero.
function ulpOf(x) {
  const a = Math.abs(single(x));
  return a === 0 ? 0 : Math.pow(2, Math.floor(Math.log2(a)) - 23);
}

// The value's fraction digits times 2^exponent, as a number; null where
// the page does not know them.
function keyNumber(range, index) {
  const k = keyAt(range, index);
  return k === null || k.inf ? null : Number(k.n) / Number(k.d);
}

// A number with the 9 digits that give back the same single when read.
function floatText(x) { return Number(single(x).toPrecision(9)).toString(); }

// A single operation's result: rounded to nearest even, then flushed to
// zero below 2^-126, as ulpexplore computes.
function single(x) {
  const r = Math.fround(x);
  return Math.abs(r) < 1.1754943508222875e-38 ? 0 : r;
}

function rangeCount(startText, endText, stepText) {
  const start = single(xNumber(startText)), end = single(xNumber(endText)), step = single(xNumber(stepText));
  const count = Math.trunc(single(single(single(end + step) - start) / step));
  return Number.isFinite(count) && count > 0 ? count : 0;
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
  const line = c.firstLine ?? lineOf(range, c.first);
  const firstX = c.firstX ?? xTextOf(range, c.first), lastX = c.lastX ?? xTextOf(range, last);
  const unknown = 'not carried by this page';
  let s = (c.values === 1 ? 'value ' + numberText(c.first + 1) : 'values ' + numberText(c.first + 1) + ' to ' + numberText(last + 1)) +
    ' of ' + numberText(range.values) + (line === null ? ', its line ' + unknown : ', from line ' + numberText(line)) +
    (c.values === 1 ? '\nx = ' + (firstX ?? unknown) : '\nx from ' + (firstX ?? unknown) + ' to ' + (lastX ?? unknown)) +
    '\nexponent ' + c.minExp + (c.maxExp !== c.minExp ? ' to ' + c.maxExp : '');
  for (let p = 0; p < probeCount; p++) s += '\nx' + (p + 1) + ': ' + countsText(c.counts, p);
  if (c.end > range.detailValues) s += '\n(this page keeps no lines after value ' + numberText(range.detailValues) + ')';
  return s;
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
