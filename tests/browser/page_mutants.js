// Small faults put into the page's script on purpose, each one a thing a
// user would see (a wrong colour, a key that does the wrong thing, a count
// or a line that is off): the browser test is run once for each, and the
// faults it misses are named.  Slow (about half a minute a fault), so it
// is a command of its own, not a test; it edits the script in SRC and puts
// each file back, so give it a copy of the tree with a build of its own.
// Usage: node tests/browser/page_mutants.js SRC BUILD [NUMBER ...]
'use strict';
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// [what the user sees, file in plot/page, [[text, faulty text], ...]]: the
// first text found is changed, so that a fault can be spelled for more
// than one version of the script.
const faults = [
  ["all-greater row in the equal colour", "draw.js", [["g.fillStyle = kind === 3 ? panel.hatch : colours[kind];", "g.fillStyle = kind === 3 ? panel.hatch : colours[kind === 0 ? 1 : kind];"]]],
  ["ULP axis 2^23 for 2^-23", "draw.js", [["const e = level < 0 ? minus + (-level) : String(level);", "const e = String(Math.abs(level));"]]],
  ["left arrow pans right", "input.js", [["panBy(panel, -panel.width / 4)", "panBy(panel, panel.width / 4)"]]],
  ["key 0 does nothing", "input.js", [["key === '0' || key === 'Home'", "key === 'Home'"]]],
  ["hover counts only the last unit", "view.js", [["for (let k = 0; k < 9; k++) cell.counts[k] += unit.counts[k];", "for (let k = 0; k < 9; k++) cell.counts[k] = unit.counts[k];"]]],
  ["last bin not drawn", "view.js", [["index < last && index / level.size < level.count; index += level.size", "index < last && index / level.size < level.count - 1; index += level.size"], ["i < level.count && i * level.size < last; i++) {\n    binUnit(level, i, unit);\n    if (unit.start + unit.values <= index) continue;", "i < level.count - 1 && i * level.size < last; i++) {\n    binUnit(level, i, unit);\n    if (unit.start + unit.values <= index) continue;"]]],
  ["Esc resets without redrawing", "input.js", [["if (back) { panel.view = back; scheduleDraw(panel); }", "if (back) { panel.view = back; }"]]],
  ["changed address ignored", "start.js", [["window.addEventListener('hashchange', readAddress);", ""]]],
  ["+ zooms by 0.6", "input.js", [["zoomAround(panel, panel.width / 2, 0.5)", "zoomAround(panel, panel.width / 2, 0.6)"]]],
  ["- zooms out by 1.5", "input.js", [["zoomAround(panel, panel.width / 2, 2)", "zoomAround(panel, panel.width / 2, 1.5)"]]],
  ["right arrow pans an eighth", "input.js", [["panBy(panel, panel.width / 4)", "panBy(panel, panel.width / 8)"]]],
  ["Home does nothing", "input.js", [["key === '0' || key === 'Home'", "key === '0'"]]],
  ["wheel turned round", "input.js", [["delta * 0.002", "-delta * 0.002"]]],
  ["shift-drag pans", "input.js", [["select: event.shiftKey", "select: false"]]],
  ["drag the wrong way", "input.js", [["const shift = (d.x - x) *", "const shift = (x - d.x) *"]]],
  ["address one off", "input.js", [["'&from=' + from", "'&from=' + (from - 1)"]]],
  ["address read one off", "input.js", [["setView(panel, { from: from - 1, to }, true);", "setView(panel, { from: from, to }, true);"]]],
  ["hover line one off", "draw.js", [["', line ' + numberText(v.line)", "', line ' + numberText(v.line + 1)"]]],
  ["shares bottom up", "draw.js", [["for (let k = 0; k < 3; k++) {\n    const n = c.counts[3 * probe + k];", "for (let k = 2; k >= 0; k--) {\n    const n = c.counts[3 * probe + k];"]]],
  ["x2 verdict read from x3's bits", "view.js", [["unit.counts[3 + ((b >> 2) & 3)] = 1;", "unit.counts[3 + ((b >> 4) & 3)] = 1;"]]],
  ["go-to off centre", "input.js", [["setView(panel, { from: near.index + 0.5 - span / 2, to: near.index + 0.5 + span / 2 }, true);", "setView(panel, { from: near.index - 5 - span / 2, to: near.index - 5 + span / 2 }, true);"]]],
  ["x read a column late", "lines.js", [["v.text.substring(3, 17).trim()", "v.text.substring(4, 17).trim()"]]],
  ["view line one off", "draw.js", [["const a = Math.max(0, Math.floor(view.from)) + 1,", "const a = Math.max(0, Math.floor(view.from)),"]]],
  ["signed varints one off", "data.js", [["return u % 2 === 1 ? -(u + 1) / 2 : u / 2;", "return u % 2 === 1 ? -(u - 1) / 2 : u / 2;"]]],
  ["staircase upside down", "draw.js", [["usable * (high - level) / (high - low)", "usable * (level - low) / (high - low)"]]],
  ["legend counts of the wrong verdict", "start.js", [["range.counts[p][k] + ' ' + meta.words[k]", "range.counts[p][k === 0 ? 1 : k] + ' ' + meta.words[k]"]]],
  ["value hover drops x3's line", "draw.js", [["', line ' + numberText(v.line) + '\\n' + v.text", "', line ' + numberText(v.line) + '\\n' + v.text.split('\\n').slice(0, 3).join('\\n')"]]],
  ["hex fraction digits as 3 bits", "input.js", [["(hex[4] ? parseInt(hex[4], 10) : 0) - 4 * fraction.length", "(hex[4] ? parseInt(hex[4], 10) : 0) - 3 * fraction.length"]]],
  ["joined levels count one side twice", "data.js", [["below.counts[9 * a + k] + (b !== a ? below.counts[9 * b + k] : 0)", "below.counts[9 * a + k] + (b !== a ? below.counts[9 * a + k] : 0)"]]],
  ["detail levels count x1 from x2's bits", "data.js", [["counts[9 * i + (b & 3)]++;", "counts[9 * i + ((b >> 2) & 3)]++;"]]],
  ["equal axis labels side by side", "draw.js", [["if (before && before.label === t.label) continue;", ""], ["label: xTextOf(range, index), anchor", "label: xTextOf(range, Math.floor(index / range.binSize) * range.binSize), anchor"]]],
  ["own column claimed at two values a pixel", "draw.js", [["if (most <= 1) text += '; each value is its own column';", "if (shown.perPixel <= 2) text += '; each value is its own column';"], ["shown.perPixel <= 1 ? '; each value is its own column'", "shown.perPixel <= 2 ? '; each value is its own column'"]]],
  ["the stop never shown", "draw.js", [["panel.stop.hidden = !shown.missingDetail;", "panel.stop.hidden = true;"]]],
  ["chunk cursor never rewound", "lines.js", [["if (!c.cursor || c.cursor.next > i)", "if (!c.cursor)"]]],
  ["go-to takes the last of equals", "input.js", [["compareExact(distance(key(index - 1), target), distance(key(index), target)) <= 0", "compareExact(distance(key(index - 1), target), distance(key(index), target)) < 0"], ["if (d < distance) { distance = d; index = i; }", "if (d <= distance) { distance = d; index = i; }"]]],
  ["hover first line of the bin before", "draw.js", [["const line = c.firstLine ?? lineOf(range, c.first);", "const line = c.firstLine ?? lineOf(range, Math.max(0, c.first - 1));"], ["return v ? v.line : range.binLine[Math.floor(index / range.binSize)];", "return v ? v.line : range.binLine[Math.max(0, Math.floor(index / range.binSize) - 1)];"]]],
  ["hover last x of the first value", "draw.js", [["lastX = c.lastX ?? xTextOf(range, last);", "lastX = c.lastX ?? xTextOf(range, c.first);"], ["' to ' + xTextOf(range, last) +", "' to ' + xTextOf(range, c.first) +"]]],
];

function runTest(src, build) {
  const args = [path.join(src, 'tests/browser/page_test.js'), '--plot', path.join(build, 'ulpexplore-plot'),
    '--explore', path.join(build, 'ulpexplore'), '--small-page', path.join(build, 'small_budget_page'),
    '--golden', path.join(src, 'tests/golden'), '--work', path.join(build, 'mutant-work')];
  const r = spawnSync(process.execPath, args, { encoding: 'utf8', timeout: 300000 });
  return { failed: r.status !== 0, first: (r.stdout || '').split('\n').find((l) => l.startsWith('FAILED')) || '' };
}

function rebuild(build) {
  execFileSync('cmake', ['--build', build, '-j3', '--target', 'ulpexplore-plot', 'small_budget_page'], { stdio: 'ignore' });
}

function main() {
  const [src, build, ...only] = process.argv.slice(2);
  if (!src || !build) throw new Error('usage: node tests/browser/page_mutants.js SRC BUILD [NUMBER ...]');
  let caught = 0, tried = 0;
  faults.forEach(([name, file, spellings], number) => {
    if (only.length && !only.includes(String(number))) return;
    const where = path.join(src, 'plot/page', file);
    const text = fs.readFileSync(where, 'utf8');
    const found = spellings.find(([from]) => text.includes(from));
    if (!found) { console.log(`${number} ${name}: not in this script`); return; }
    fs.writeFileSync(where, text.replace(found[0], found[1]));
    try {
      rebuild(build);
      const r = runTest(src, build);
      tried++;
      if (r.failed) caught++;
      console.log(`${number} ${name}: ${r.failed ? 'caught: ' + r.first.slice(0, 150) : 'MISSED'}`);
    } finally {
      fs.writeFileSync(where, text);
    }
  });
  rebuild(build);
  console.log(`${caught} of ${tried} faults caught`);
}

main();
