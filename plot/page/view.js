// The page's script: what a view shows, as cells of about a pixel each
// from the finest summary at hand.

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
  // Where the units tell them: the line of the first value, the first and
  // last x as printed (null: the values' own lines tell them).
  cell.firstLine = cell.firstX = cell.lastX = null;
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
  if (cell.values === 0) {
    cell.firstLevel = unit.firstLevel;
    cell.firstLine = unit.firstLine;
    cell.firstX = unit.firstX;
  }
  cell.lastX = unit.lastX;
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
  unit.firstLine = unit.firstX = unit.lastX = null;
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
  cell.lastX = null;
}

// Bin `i` of `level`, which starts at value `start`.
function binUnit(level, i, unit, start) {
  unit.start = start; unit.values = level.values[i];
  for (let k = 0; k < 9; k++) unit.counts[k] = level.counts[9 * i + k];
  unit.firstLevel = level.firstLevel[i]; unit.lastLevel = level.lastLevel[i];
  unit.minLevel = level.minLevel[i]; unit.maxLevel = level.maxLevel[i];
  unit.minExp = level.minExp[i]; unit.maxExp = level.maxExp[i];
  const ends = level.firstX !== null;
  unit.firstLine = ends ? level.firstLine[i] : null;
  unit.firstX = ends ? level.firstX[i] : null;
  unit.lastX = ends ? level.lastX[i] : null;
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
// gathered a pixel column at a time.  Units are never cut: a bin that
// begins before the view is drawn whole from where it begins, so that
// every cell counts whole values and names its true first and last one.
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
    let i = Math.floor(index / level.size);
    for (; i < level.count && i * level.size < end; i++) {
      binUnit(level, i, unit, i * level.size);
      take();
    }
    index = Math.min(range.detailValues, i * level.size);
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
  if (useValues && index < last) index = fileValuesInto(range, index, last, unit, take);
  if (index < last) summaryUnits(range, index, last, perPixel, unit, take);
  if (cell) cells.push(cell);
  for (const c of cells) c.single = c.values === 1;
  return { cells, perPixel, missingDetail: useValues && last > range.detailValues && index < last };
}

// The file's bins from the one that holds value `from` up to `last`: the
// edge after the detail first when `from` lies in it, then the file's own
// bins up to a bin of the level that fits, then that level's bins.
function summaryUnits(range, from, last, perPixel, unit, take) {
  let levelNo = 0;
  while (levelNo + 1 < range.levels.length && range.levels[levelNo + 1].size <= perPixel) levelNo++;
  const level = range.levels[levelNo], finest = range.levels[0], edge = range.edgeLevel;
  let index;
  if (edge && from >= edge.start && from < edge.end) {
    binUnit(edge, 0, unit, edge.start);
    take();
    for (index = edge.end; index < last && index % level.size !== 0; index += finest.size) {
      binUnit(finest, index / finest.size, unit, index);
      take();
    }
  } else {
    index = Math.floor(from / level.size) * level.size;
  }
  for (; index < last && index / level.size < level.count; index += level.size) {
    binUnit(level, index / level.size, unit, index);
    take();
  }
}
